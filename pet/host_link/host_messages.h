#pragma once

#include "pet/host_link/host_protocol.h"
#include "toolkit/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The arguments and replies of the host channels as typed records. Each record
// writes itself as the map the other side expects (toValue) and reads itself from
// what arrives (fromValue), taking the documented default for a missing or
// mistyped entry; fromValue answers nothing only where the whole message is unusable.
namespace pemmo {

// "screens": one rectangle per screen, in the host's screen order.
Value screenListValue(const std::vector<DeskRect>& screens);
// Rectangles that are not four finite numbers are skipped.
std::vector<DeskRect> screenListFrom(const Value& value);
// The whole list or nothing: nothing when it is not a list or one entry is not four finite
// numbers. Null (no list) reads as the empty list.
[[nodiscard]] std::optional<std::vector<DeskRect>> screenListStrict(const Value& value);

struct MenuSlider {
    double min = 0;
    double max = 1;
    double value = 0;

    bool operator==(const MenuSlider&) const = default;
};

// One entry of a "menu": a text item, a separator, a slider or a submenu.
struct MenuItem {
    static constexpr const char* separatorLabel = "-";
    // The slider's id when its item has none.
    static constexpr const char* defaultSliderId = "slider";

    std::string label;
    std::optional<std::string> id;
    std::optional<std::string> key;
    bool on = false;
    std::optional<MenuSlider> slider;
    std::vector<MenuItem> items;

    bool isSeparator() const { return label == separatorLabel; }
    // Only an item with an id or a submenu can be chosen.
    bool isEnabled() const { return id.has_value() || !items.empty(); }
    std::string sliderId() const { return id.value_or(defaultSliderId); }

    Value toValue() const;
    // Nothing for an item without a label.
    [[nodiscard]] static std::optional<MenuItem> fromValue(const Value& value);

    bool operator==(const MenuItem&) const = default;
};

// {"items": [...]}
Value menuArgument(const std::vector<MenuItem>& items);
std::vector<MenuItem> menuItemsFrom(const Value& argument);

struct PlaySound {
    static constexpr double defaultVolume = .4;
    static constexpr double defaultRate = 1;

    // Nothing plays without a file; it names a sample under "assets/sounds/".
    std::optional<std::string> file;
    double volume = defaultVolume;
    double rate = defaultRate;

    Value toValue() const;
    [[nodiscard]] static PlaySound fromValue(const Value& value);

    bool operator==(const PlaySound&) const = default;
};

// Mono 32-bit float samples at 22,050 Hz; read from a float array or from plain
// bytes (little-endian floats).
struct PlayPcm {
    static constexpr double defaultVolume = .4;
    static constexpr int sampleRate = 22050;

    Float32s pcm;
    double volume = defaultVolume;

    Value toValue() const;
    [[nodiscard]] static PlayPcm fromValue(const Value& value);

    bool operator==(const PlayPcm&) const = default;
};

struct WebAuthRequest {
    // The code of every failure of the session.
    static constexpr const char* errorCode = "auth";

    std::string url;
    std::string scheme;

    Value toValue() const;
    // Nothing when either is missing.
    [[nodiscard]] static std::optional<WebAuthRequest> fromValue(const Value& value);

    bool operator==(const WebAuthRequest&) const = default;
};

struct AlertRequest {
    std::string title;
    std::string text;
    // ["OK"] when missing or empty.
    std::vector<std::string> buttons;
    bool input = false;
    std::string placeholder;
    // A line shown whole below the text, to be selected and copied (a command); none
    // when empty.
    std::string command;

    Value toValue() const;
    [[nodiscard]] static AlertRequest fromValue(const Value& value);

    bool operator==(const AlertRequest&) const = default;
};

// The reply of "deskState".
struct DeskState {
    bool quiet = false;
    bool focus = false;
    // On unless the host says otherwise.
    bool hideInCalls = true;
    bool meetings = false;
    // A tray holds the host's switches; without one, the pet's menu carries them.
    bool tray = true;

    Value toValue() const;
    [[nodiscard]] static std::optional<DeskState> fromValue(const Value& value);

    bool operator==(const DeskState&) const = default;
};

// {"on": bool}, the argument of "login", "setMeetings", "setQuiet" and "setHideInCalls".
Value switchArgument(bool on);
// Nothing when "on" is missing or not a bool; each receiver has its own default.
std::optional<bool> switchFrom(const Value& argument);

// The reply of "frontTab" and the argument of "closeTab".
struct BrowserTab {
    std::string browser;
    std::string url;

    Value toValue() const;
    // Nothing when either is missing.
    [[nodiscard]] static std::optional<BrowserTab> fromValue(const Value& value);

    bool operator==(const BrowserTab&) const = default;
};

enum class PanelScreen : std::uint8_t { room, hunt };

std::string_view panelScreenName(PanelScreen screen);
std::optional<PanelScreen> panelScreenNamed(std::string_view name);

struct OpenPanel {
    PanelScreen screen = PanelScreen::room;
    // Days together.
    std::int64_t age = 0;

    Value toValue() const;
    // Nothing for an unknown screen; a missing screen is the room, a missing age 0.
    [[nodiscard]] static std::optional<OpenPanel> fromValue(const Value& value);

    bool operator==(const OpenPanel&) const = default;
};

struct HidePet {
    // Hidden until then; 0 hides the pet until it is shown again.
    std::int64_t untilMs = 0;

    Value toValue() const;
    [[nodiscard]] static HidePet fromValue(const Value& value);

    bool operator==(const HidePet&) const = default;
};

// "slider", host to UI.
struct SliderMove {
    std::string id = MenuItem::defaultSliderId;
    double value = 0;

    Value toValue() const;
    [[nodiscard]] static std::optional<SliderMove> fromValue(const Value& value);

    bool operator==(const SliderMove&) const = default;
};

// "tab", host to UI: the doomscrolling check's report.
struct TabReport {
    static constexpr std::int64_t defaultNagMinutes = 15;
    static constexpr std::int64_t defaultCloseMinutes = 20;

    // Browser scripting is off; nothing else is sent.
    bool off = false;
    bool fast = false;
    std::int64_t nagMinutes = defaultNagMinutes;
    std::int64_t closeMinutes = defaultCloseMinutes;
    std::vector<std::string> sites;
    std::optional<std::string> browser;
    std::optional<std::string> url;
    // The browser's front window, sent as [x, y, w, h].
    std::optional<DeskRect> window;

    Value toValue() const;
    [[nodiscard]] static TabReport fromValue(const Value& value);

    bool operator==(const TabReport&) const = default;
};

// "fromPanel", host to UI: a panel's call passed on.
struct PanelMessage {
    std::string what;
    Value args = ValueMap {};

    Value toValue() const;
    [[nodiscard]] static std::optional<PanelMessage> fromValue(const Value& value);

    bool operator==(const PanelMessage&) const = default;
};

// "huntFind" on "pet/panel".
struct HuntFind {
    std::string pet;
    std::string find;

    ValueMap toMap() const;
    [[nodiscard]] static std::optional<HuntFind> fromValue(const Value& value);

    bool operator==(const HuntFind&) const = default;
};

// "outfit" on "pet/panel"; "" for none, also when missing.
struct OutfitChange {
    std::string outfit;

    ValueMap toMap() const;
    [[nodiscard]] static OutfitChange fromValue(const Value& value);

    bool operator==(const OutfitChange&) const = default;
};

// "copyText" on "pet/clipboard".
struct ClipboardText {
    std::string text;

    ValueMap toMap() const;
    // Nothing when the text is missing or empty.
    [[nodiscard]] static std::optional<ClipboardText> fromValue(const Value& value);

    bool operator==(const ClipboardText&) const = default;
};

// "copyGif" on "pet/clipboard": a GIF clip, shared as the file the user saved it to.
// The host reads the clip's bytes from `clip`, a file of the share engine's clip
// folder, because a clip may be larger than one channel message.
struct ClipboardGif {
    std::string clip;
    // Where the user saved the clip; its file address goes on the clipboard.
    std::string saved;

    ValueMap toMap() const;
    // Nothing when either path is missing or empty.
    [[nodiscard]] static std::optional<ClipboardGif> fromValue(const Value& value);

    bool operator==(const ClipboardGif&) const = default;
};

// The reply of "idToken" on "pet/cloud": the identity token the desk holds, and how much
// longer it serves (with the renewal's margin taken off already).
struct LentToken {
    std::string token;
    std::int64_t validMs = 0;

    ValueMap toMap() const;
    // Nothing when the token is missing or empty; a missing or negative time is 0.
    [[nodiscard]] static std::optional<LentToken> fromValue(const Value& value);

    bool operator==(const LentToken&) const = default;
};

// The reply of "battery".
struct BatteryReading {
    double level = 0;
    bool charging = false;

    Value toValue() const;
    // Nothing for null or a "level" that is not a finite number.
    [[nodiscard]] static std::optional<BatteryReading> fromValue(const Value& value);

    bool operator==(const BatteryReading&) const = default;
};

// The reply of "musicState"; the not-playing value for anything that is not a map.
Value musicStateValue(const MusicState& state);
MusicState musicStateFrom(const Value& value);

}
