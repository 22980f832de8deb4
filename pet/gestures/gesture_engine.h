#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"
#include "pet/core/routine.h"
#include "pet/gestures/gesture_variation.h"
#include "pet/mind/dreams.h"
#include "pet/mind/temper.h"
#include "pet/core/channel.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/random.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pemmo {

class EyeDrive;
struct MoodProfile;

// What the face hands its gesture engine before each frame.
struct GestureFeed {
    EyeMood mood = EyeMood::alert;
    // The channels the style can show; nothing: every gesture is playable.
    std::optional<ChannelSet> playable;
    // The style's gesture time scale: gesture time runs at 1/rate of frame time; 0 or
    // less counts as 1.
    double rate = 1;
    // The style's per-gesture duration factors (1 for a gesture not listed).
    std::span<const GestureDuration> scales;
    Temper temper;
    // The wall clock; 0 for a face without a mind, which plays no rare routine and leaves
    // neglect out of the weights.
    std::int64_t nowMs = 0;
    // Whether the countdown to the next beat runs (not while irritated or settling).
    bool spontaneous = true;
    // Speed of that countdown.
    double pace = 1;
    // The low-battery factor 0..1, and whether the machine is charging.
    double tiredness = 0;
    bool charging = false;
    // The growth nudge's factors for lively and fond gestures.
    double livelyWeight = 1;
    double fondWeight = 1;
    // How annoyed the pet went to sleep, 0..1; colours its dreams.
    double annoyance = 0;
};

// Plays one gesture at a time on a face's live pose and decides what to play next: when
// left alone it counts down to the next beat and then, by chance and by the pet's
// temper, starts a rare routine, a dream, an everyday routine, a greeting or a single
// weighted pick. Anything may interrupt it with `trigger`. Each play gets its own
// timing and amplitude variation.
class GestureEngine {
public:
    using DreamSource = std::function<std::optional<DreamInputs>()>;

    // The first spontaneous beat comes this long after creation (countdown time).
    static constexpr double firstBeatS = 3;
    // The second generator's seed is the first one's plus this.
    static constexpr std::uint64_t secondSeedOffset = 7919;

    // Seeded, an engine repeats its sequence; without a seed it draws one.
    explicit GestureEngine(std::optional<std::uint64_t> seed = std::nullopt);
    // Two independent sources: `random` for the picks, intervals and the common part of
    // each variation; `random2` for dreams, routine gaps, the sleeping split, the timing
    // part of each variation and mumbles.
    GestureEngine(Random random, Random random2);
    GestureEngine(const GestureEngine&) = delete;
    GestureEngine& operator=(const GestureEngine&) = delete;

    // The owner writes this before each advance.
    [[nodiscard]] GestureFeed& feed() { return m_feed; }
    [[nodiscard]] const GestureFeed& feed() const { return m_feed; }
    // Where the sleeping pet's dreams come from; without one (or when it gives nothing)
    // they grow from the temper.
    void setDreamSource(DreamSource source) { m_dreamSource = std::move(source); }

    // One frame of dt seconds: moves the drive's time, plays the current gesture onto
    // the drive's live pose, or counts down to the next beat. The profile's gesture
    // interval is the base of every pause.
    void advance(EyeDrive& drive, const MoodProfile& profile, double dt);
    // Drops any routine and starts the gesture now; the countdown is left alone.
    void trigger(EyeGesture gesture);
    // A greeting is due at the next beat, which comes within .3 s.
    void greetSoon();
    // A greeting is due at the next beat, whenever the current pause ends.
    void markGreetDue() { m_greetPending = true; }
    // Freezes a gesture at a fraction of its play for still frames, with the neutral
    // variation; an advance by 0 then poses it.
    void seek(EyeGesture gesture, double fraction);
    // Starts an episode of the dream at once; returns its nominal length in seconds, or 0
    // (changing nothing) when the style can show none of it.
    double playDream(DreamKind kind);

    // The gesture's length in gesture time: its definition's duration times the style's
    // factor. Frame time is this times the rate.
    [[nodiscard]] double durationOf(EyeGesture gesture) const;
    // Whether the style can show the gesture.
    [[nodiscard]] bool canPlay(EyeGesture gesture) const;
    // The dream playing, when the routine in progress is one.
    [[nodiscard]] std::optional<DreamKind> dreaming() const;
    // How readily a pet in the mood chains one gesture into the next.
    [[nodiscard]] static double playfulness(EyeMood mood);

    // The flags the face takes every frame; each is cleared by taking it.
    [[nodiscard]] std::optional<DreamKind> takeMumble();
    [[nodiscard]] bool takeRarityPlayed();
    [[nodiscard]] bool takeMischiefSpent();

    [[nodiscard]] std::optional<EyeGesture> current() const { return m_current; }
    [[nodiscard]] const std::optional<Routine>& routine() const { return m_routine; }
    [[nodiscard]] bool isIdle() const { return !m_current && !m_routine; }
    // Seconds until the engine next starts or ends a gesture on its own: the end of the one
    // playing, else its next beat; infinity when it plays none of its own accord.
    [[nodiscard]] double dueInS() const;
    // How far the current gesture has played, in gesture time.
    [[nodiscard]] double elapsed() const { return m_elapsed; }
    [[nodiscard]] double countdown() const { return m_countdown; }
    // Gestures that ended or were replaced; the face restarts its pose easing on a change.
    [[nodiscard]] int finishedCount() const { return m_finishedCount; }
    [[nodiscard]] const Variation& variation() const { return m_variation; }
    [[nodiscard]] int beat() const { return m_beat; }
    [[nodiscard]] bool greetPending() const { return m_greetPending; }
    [[nodiscard]] std::optional<EyeGesture> lastGreeting() const { return m_lastGreeting; }
    // The kind of the dream episode last started.
    [[nodiscard]] std::optional<DreamKind> dream() const { return m_dream; }
    // The last gestures of the spontaneous pick, oldest first.
    [[nodiscard]] std::span<const EyeGesture> recent() const { return { m_recent.data(), m_recentCount }; }
    [[nodiscard]] const std::vector<std::string>& recentRoutines() const { return m_recentRoutines; }

private:
    void finishGesture(const MoodProfile& profile);
    void spontaneousBeat(const MoodProfile& profile);
    void triggerBeat(EyeGesture gesture);
    void startRoutine(Routine routine);
    bool pickDream();
    void startDream(DreamKind kind, Routine episode);
    std::optional<Routine> pickRarity();
    std::optional<Routine> pickRoutine();
    std::optional<EyeGesture> pick();
    std::optional<EyeGesture> pickGreeting();
    std::optional<EyeGesture> pickWeighted();
    void remember(EyeGesture gesture);
    [[nodiscard]] bool inRecent(EyeGesture gesture) const;
    [[nodiscard]] Variation rollVariation(EyeGesture gesture);
    [[nodiscard]] double effectiveRate() const;
    [[nodiscard]] double interval(const MoodProfile& profile) const;

    static constexpr std::size_t recentCapacity = 3;

    Random m_random;
    Random m_random2;
    GestureFeed m_feed;
    DreamSource m_dreamSource;
    std::optional<EyeGesture> m_current;
    double m_elapsed = 0;
    double m_countdown = firstBeatS;
    bool m_greetPending = false;
    bool m_mischiefSpent = false;
    std::optional<EyeGesture> m_lastGreeting;
    int m_finishedCount = 0;
    std::optional<DreamKind> m_mumble;
    std::optional<DreamKind> m_dream;
    std::optional<DreamKind> m_lastDream;
    std::optional<Routine> m_routine;
    int m_beat = 0;
    Variation m_variation;
    std::vector<std::string> m_recentRoutines;
    bool m_rarityPlayed = false;
    std::array<EyeGesture, recentCapacity> m_recent {};
    std::size_t m_recentCount = 0;
};

}
