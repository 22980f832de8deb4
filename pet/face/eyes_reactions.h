#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/weather_condition.h"
#include "pet/mind/festival.h"
#include "pet/mind/growth.h"
#include "pet/style/eye_style.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The face's small reactions to its surroundings, as rules that need no face: the
// weather, the once-a-spell signature gestures, the dance to music, the meeting
// reminder, the end of a focus period and the on/off rhythm of the ambient effect.
namespace pemmo {

class EyeDrive;

namespace reactions {

// The first weather reaction comes this long after the face starts, and a change of
// weather is answered within this long.
inline constexpr double firstWeatherWaitS = 6;
inline constexpr double weatherChangeWaitS = 2;

// What the weather brings when its timer runs out: the next wait and maybe a gesture.
struct WeatherBeat {
    double wait = 12; // seconds
    std::optional<EyeGesture> gesture;

    bool operator==(const WeatherBeat&) const = default;
};

// rainGesture: the pet's own gesture for rain, if it has one; roll in 0..1.
WeatherBeat weatherBeat(WeatherCondition weather, bool idle, std::optional<EyeGesture> rainGesture, double roll);

// One frame of a signature reaction (music, nightfall, low battery): the flag re-arms
// when the condition ends and is set once per spell; the gesture to play, if any.
std::optional<EyeGesture> signatureStep(bool& greeted, bool condition, std::optional<EyeGesture> gesture,
    bool gesturesEnabled, bool asleep, bool idle);

// The phases of the dance to music, 0..1.
struct Dance {
    double sway = 0;
    double bob = 0;

    bool operator==(const Dance&) const = default;
};

// Moves the dance on by dt at the music's tempo (0 when unknown) and sways the live pose.
void dance(Dance& phases, double dt, double bpm, EyeDrive& drive);

// Whether the meeting at meetingMs is to be announced now: within its last five minutes,
// once, and only when the pet can show it.
struct MeetingCheck {
    std::int64_t meetingMs = 0;
    std::int64_t nowMs = 0;
    std::int64_t greetedMs = 0;
    bool asleep = false;
    bool gesturesEnabled = true;
    bool idle = true;
    bool inCall = false;
    bool keepsQuiet = false; // Do Not Disturb is on and followed
    bool paused = false;
};
bool meetingDue(const MeetingCheck& check);
inline constexpr std::int64_t meetingLeadMs = 300'001;

// What the end of a focus period brings.
enum class FocusEnd : std::uint8_t { nothing, seenQuietly, react };
// focusUntilMs: the setting; seenUntilMs: the end already answered.
FocusEnd focusEnd(std::int64_t focusUntilMs, std::int64_t seenUntilMs, std::int64_t nowMs);

// The ambient effect's cycle: shown for 7 s, fading over 1.5 s, resting to 21.5 s.
inline constexpr double ambientCycleS = 21.5;
double ambientClockAfter(double clock, double dt);
double ambientEnergyAt(double clock);

// The friends' styles that may pass by a pet of this style: drawn, offered styles of
// another species, the custom pet never.
std::vector<EyeStyle> visitorsFor(EyeStyle style);

// The weather reaction's timer: the weather seen last, and the wait until the next beat.
class WeatherWatch {
public:
    // One frame under this weather; true when the wait ran out (the caller sets the next).
    bool due(WeatherCondition weather, double dt);
    void waitFor(double seconds) { m_waitS = seconds; }
    [[nodiscard]] double waitS() const { return m_waitS; }

private:
    double m_waitS = firstWeatherWaitS;
    std::optional<WeatherCondition> m_last;
};

// The spells a signature reaction answers once (see signatureStep), and the dance to music.
struct Spells {
    bool musicGreeted = false;
    bool nightGreeted = false;
    bool batteryGreeted = false;
    Dance dance;
};

// The calendar's reactions already given: the meeting announced and the focus end seen.
struct CalendarSeen {
    std::int64_t meetingGreetedMs = 0;
    std::int64_t focusSeenUntilMs = 0;
};

// Today's festival, looked up once a wall-clock minute.
class FestivalWatch {
public:
    // True once in each new minute of the wall clock.
    bool due(std::int64_t wallMs);
    void set(std::optional<Festival> festival) { m_today = festival; }
    [[nodiscard]] const std::optional<Festival>& today() const { return m_today; }
    [[nodiscard]] int minute() const { return m_minute; }

private:
    std::optional<Festival> m_today;
    int m_minute = -1;
};

// The on/off cycle of the ambient effect.
class AmbientCycle {
public:
    // Moves the cycle on; the effect's energy now, 0..1.
    double step(double dt);
    // Shows the effect again from the start of its cycle.
    void wake() { m_clockS = 0; }

private:
    double m_clockS = 0;
};

// The growth factors of the day, looked at every half minute: the morning mood, which
// lasts the first hours of a new local day, and the nudge it gives with season and age.
class GrowthWatch {
public:
    static constexpr std::int64_t checkEveryMs = 29'999;
    static constexpr std::int64_t morningLastsMs = 10'800'000;

    // True when the next check is due; the check is then noted.
    bool due(std::int64_t nowMs);
    // A new style forgets the morning of the old one.
    void followStyle(std::string_view styleId);
    [[nodiscard]] bool isNewDay(std::int64_t localDay) const { return localDay != m_morningDay; }
    void startMorning(std::int64_t localDay, Morning morning, std::int64_t nowMs);
    // Ends a morning that is over by nowMs.
    void endMorningBy(std::int64_t nowMs);
    void setNudge(Nudge nudge) { m_nudge = nudge; }

    [[nodiscard]] const Nudge& nudge() const { return m_nudge; }
    [[nodiscard]] Morning morning() const { return m_morning; }

private:
    Nudge m_nudge;
    Morning m_morning = Morning::none;
    std::int64_t m_morningDay = 0;
    std::int64_t m_morningUntilMs = 0;
    std::int64_t m_checkMs = 0;
    std::optional<std::string> m_styleId;
};

}

}
