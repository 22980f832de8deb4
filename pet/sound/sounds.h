#pragma once

#include "pet/sound/sound_book.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class AssetBundle;
class Clock;
class DeskChannel;
class OneShotTimers;
class Random;

// How one sound event is raised, beyond its name.
struct SoundEventOptions {
    std::optional<std::int64_t> gapMs; // replaces the event's own cool-down
    double loud = 1; // scales the volume; 0.05 or less plays nothing
    std::optional<std::int64_t> nowMs; // replaces the clock
    int syllables = 3; // for babble and utterance parts
};

// The pet's sound events: whether something plays at all (settings, hush,
// cool-downs, spacing, the six-minute rule for unprompted sounds), which recipe,
// how loud and how high, and the hand-over of each part to the host.
class Sounds {
public:
    // Plays a sample file of "assets/sounds/" at a volume (0..1) and a rate (1 = as recorded).
    using SampleOut = std::function<void(const std::string& file, double volume, double rate)>;
    // Plays synthesised mono samples at 22,050 Hz.
    using PcmOut = std::function<void(std::vector<float> samples, double volume)>;

    // Sample files are <name>_<take> with this extension.
    static constexpr const char* sampleExtension = ".wav";
    static constexpr std::int64_t partSpacingMs = 180;
    static constexpr std::int64_t unpromptedSpacingMs = 360'000;
    static constexpr std::int64_t promptWindowMs = 4000;
    static constexpr std::int64_t tapWindowMs = 2000;

    using EventOptions = SoundEventOptions;

    // Later parts and babble syllables wait on the timers and refer back to this,
    // so the timers must drop pending work when this goes (EventLoopTimers does,
    // when destroyed with it).
    Sounds(const Clock& clock, Random& random, OneShotTimers& timers);

    void setSampleOut(SampleOut out) { m_sampleOut = std::move(out); }
    void setPcmOut(PcmOut out) { m_pcmOut = std::move(out); }
    // Both hooks call the host on "pet/desk" ("playSound", "playPcm"), not awaiting replies.
    // The channel must outlive this.
    void playThrough(DeskChannel& desk);

    // Reads the two sound files once; on any failure the pet stays silent. True when loaded.
    bool load(const AssetBundle& assets);
    // For tests and tools: the book as parsed elsewhere.
    void setBook(SoundBook book);
    bool isLoaded() const { return m_book.has_value(); }

    // allowed: sounds are on and the hour allows them; hush: quiet, a call or music.
    // True when something was scheduled.
    bool event(std::string_view name, std::string_view styleId, bool allowed, bool hush,
        const EventOptions& options = {});
    // A gesture that just started, sounding as its event in the book.
    void gesture(std::string_view gesture, std::string_view styleId, bool allowed, bool hush);
    // A tap on the pet: "tap", or "poke" from the third tap within 2 s.
    void tap(std::string_view styleId, bool allowed, bool hush);
    // A touch that plays nothing (the start of a drag).
    void touched(std::optional<std::int64_t> atMs = std::nullopt);

    // The style's sample pitch, 0.92 .. 1.08.
    static double pitch(std::string_view styleId);
    // The cool-down of an event; 1500 ms for one not in the table.
    static std::int64_t coolDownMs(std::string_view event);
    // The volume before `loud`.
    static double baseVolume(std::string_view event);

private:
    void play(const std::string& part, const std::string& styleId, int syllables, double volume);
    void playSample(std::string_view name, std::string_view styleId, double volume);
    void babble(std::string_view name, std::string_view styleId, int syllables, double volume);
    std::string sampleFile(std::string_view name, int take) const;
    double uniform(double lo, double hi);

    const Clock& m_clock;
    Random& m_random;
    OneShotTimers& m_timers;
    std::optional<SoundBook> m_book;
    SampleOut m_sampleOut;
    PcmOut m_pcmOut;
    std::map<std::string, std::int64_t, std::less<>> m_lastAt;
    std::map<std::string, int, std::less<>> m_lastTake;
    std::vector<std::int64_t> m_taps;
    std::optional<std::int64_t> m_lastAnyAt;
    std::optional<std::int64_t> m_lastUnpromptedAt;
    std::optional<std::int64_t> m_touchedAt;
};

}
