#pragma once

#include "pet/core/audio_reading.h"
#include "pet/style/eye_style.h"
#include "toolkit/argb.h"
#include "toolkit/enum_names.h"
#include "toolkit/value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

class QDateTime;

namespace pemmo {

class Clock;

// A character the user picked; carried for features that live elsewhere.
enum class EyePersonality : std::uint8_t { chill, curious, sleepy, jittery, stoic };

template<>
struct EnumNaming<EyePersonality> {
    static constexpr std::string_view typeName = "EyePersonality";
    static constexpr std::array<std::string_view, 5> names { "chill", "curious", "sleepy", "jittery", "stoic" };
};

// Which of the three layout groups a face uses.
enum class EyeSurface : std::uint8_t { wallpaper, widget, floating };

struct NormalisedConfig;

// Whether a new style brings its palette along.
enum class AdoptPalette : std::uint8_t { no, yes };

// The user's settings: a value, changed by copying. It persists as 66 flat preference
// entries plus "chosen" and "defaultsSeen". The 23 choice settings follow the program's
// current default until the user has chosen a value for them, so a later release can
// change a default for everybody who never touched it.
struct EyeConfig {
    // Colours: 32-bit ARGB kept in 64-bit ints as stored; the getters take the low 32 bits.
    std::int64_t scleraColor = 0xFFFFFFFF;
    std::int64_t irisColor = 0xFF1E88E5;
    std::int64_t pupilColor = 0xFF06121F;
    std::int64_t backgroundColor = 0xFF1B212B;
    std::int64_t faceColor = 0xFF1B212B;
    std::int64_t lidColor = 0xFF1B212B;
    std::int64_t highlightColor = 0xFFFFFFFF;
    std::int64_t rimColor = 0x26000000;
    // The per-style tuning.
    double irisScale = 0.5;
    double pupilScale = 0.26;
    double pupilTravel = 0.42;
    double mouthSize = 1.0;
    double blushAmount = 1.0;
    // The picture behind the face on the wallpaper surface.
    std::string backgroundImage;
    std::int64_t backgroundMode = 0;
    double backgroundZoom = 1.0;
    double backgroundPanX = 0.0;
    double backgroundPanY = 0.0;
    double wallpaperVividness = 1.0;
    std::int64_t topBar = 0;
    bool wallpaperCharacter = true;
    // Wallpaper surface layout; offsets in half widths and half heights.
    double eyeScale = 1.0;
    double eyeSpacing = 1.25;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool floatingEnabled = false;
    double floatingEyeScale = 0.62;
    double floatingEyeSpacing = 1.25;
    double floatingX = 0.82;
    double floatingY = 0.35;
    // The widget surface: the desk pet and the panel faces.
    double widgetEyeScale = 1.0;
    double widgetEyeSpacing = 1.25;
    double widgetOffsetX = 0.0;
    double widgetOffsetY = 0.0;
    double blinkMinSeconds = 2.0;
    double blinkMaxSeconds = 6.0;
    double gravityGain = 0.85;
    bool touchEnabled = true;
    bool tiltEnabled = true;
    bool hapticsEnabled = true;
    // A new style keeps the current background colour.
    bool backgroundLocked = false;
    // The mouth uses the rim colour as it is; cleared by every style change.
    bool rimChosen = false;
    // Allowed sound hours, "days:start-end" slots.
    std::string soundTimes;
    bool mouthEnabled = true;
    bool gesturesEnabled = true;
    bool reactToTime = true;
    bool reactToWeather = false;
    bool reactToMusic = false;
    bool reactToSpoken = false;
    bool followDoNotDisturb = true;
    bool sounds = true;
    // The pet sleeps until then (ms since 1970).
    std::int64_t focusUntilMs = 0;
    bool paused = false;
    AudioReading audioReading = AudioReading::automatic;
    std::string weatherPlace;
    double weatherLat = 0.0;
    double weatherLon = 0.0;
    bool widgetIdleBlink = true;
    EyeStyle style = EyeStyle::marmalade4;
    EyePersonality personality = EyePersonality::chill;
    bool leashEnabled = false;
    std::string leashAnchor = "right";
    double leashLength = 0.55;
    std::string widgetAway = "note";
    std::string keepsake;
    // Name of the worn outfit, "" for none.
    std::string outfit;

    // Choice key -> when the user chose its value (ms; 0 = before this was recorded).
    std::map<std::string, std::int64_t> chosen;

    bool operator==(const EyeConfig&) const = default;

    static constexpr std::size_t settingCount = 66;
    static constexpr std::size_t entryCount = 68;
    static constexpr std::size_t choiceKeyCount = 23;
    // The choice keys in their fixed order.
    static std::span<const std::string_view> choiceKeys();
    static bool isChoiceKey(std::string_view key);

    // A record from stored entries (missing keys allowed). Wrong types, numbers that
    // are not finite, do not fit or lie outside the setting's span, and unknown names
    // give the defaults (numbers out of span with one log line); choice keys the user
    // never chose take the current default whatever is stored.
    [[nodiscard]] static EyeConfig fromPrefs(const ValueMap& prefs, std::int64_t nowMs);
    // Whether a stored value of one of the 68 entries is read as it is: of the entry's
    // type and, for a number, within the setting's span. False for any other key.
    [[nodiscard]] static bool takes(std::string_view key, const Value& stored);
    // Whether a number lies within the span of the setting of that key.
    [[nodiscard]] static bool isInRange(std::string_view key, double value);
    // The stored form: the 66 settings in order, then "chosen" and "defaultsSeen".
    ValueMap toPrefs() const;
    // Which choice keys of the stored entries the user has chosen, and when.
    static std::map<std::string, std::int64_t> chosenIn(const ValueMap& prefs, std::int64_t nowMs);

    // What `load` makes of the entries it read (null ones left out).
    [[nodiscard]] static NormalisedConfig normalise(const ValueMap& stored, std::int64_t nowMs);

    // Reads the stored record, writes back what normalising changed, then answers.
    static void load(const Clock& clock, std::function<void(const EyeConfig&)> done);
    // Writes all 68 entries one after another; `done` (if any) once the last is written.
    void save(std::function<void()> done = {}) const;

    // The copy for a new style, with its palette unless told not to (and the style
    // does not insist); a locked background stays.
    EyeConfig withStyle(EyeStyle newStyle, AdoptPalette adopt = AdoptPalette::yes) const;

    Argb background() const { return static_cast<Argb>(backgroundColor); }
    Argb sclera() const { return static_cast<Argb>(scleraColor); }
    Argb iris() const { return static_cast<Argb>(irisColor); }
    Argb pupil() const { return static_cast<Argb>(pupilColor); }
    // The iris colour 45% of the way to opaque black.
    Argb irisDark() const;
    // Sounds are on and the hours allow them at this local time.
    bool soundsNow(const QDateTime& now) const;
};

// The record read from the store, and the entries (in order) whose stored value must
// change so the store holds it: normalised values, "chosen" and "defaultsSeen".
struct NormalisedConfig {
    EyeConfig config;
    ValueMap writes;
};

}
