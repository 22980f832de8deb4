#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/weather_condition.h"
#include "pet/style/eye_style.h"

#include <cstdint>
#include <optional>
#include <vector>

// The face's small reactions to its surroundings, as rules that need no face: the
// weather, the once-a-spell signature gestures, the dance to music, the meeting
// reminder, the end of a focus period and the on/off rhythm of the ambient effect.
namespace pemmo {

class EyeDrive;
class EyesModel;
struct Feelings;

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

// Shared by the touch and reaction members of the face model.
// The store's feelings, or the neutral ones without a mind.
Feelings feelingsOf(const EyesModel& model);
// A tap or stroke reaches the brain, which the store then saves.
void touchBrain(EyesModel& model);
// Whether a reaction line of this strength is spoken now; the line's time is noted.
bool reacts(EyesModel& model, double strength);
// Ends the shown wish, reporting it once.
void closeAsk(EyesModel& model, bool answered);

}

}
