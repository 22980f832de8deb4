#pragma once

#include "pet/core/eye_mood.h"

#include <cstdint>
#include <optional>

namespace pemmo {

// What the face's own mood rule reads: the face model's timers and flags, the
// settings' focus period and the pet's brain, gathered by the face model each time.
struct FaceMoodInputs {
    std::int64_t nowMs = 0;
    std::int64_t focusUntilMs = 0; // the focus period's end; 0 when none was set
    bool dozing = false; // the desk lets the pet doze
    std::int64_t sleepUntilMs = 0; // the pet sleeps (dreams) until this time
    bool held = false; // the brain is held by the user
    std::int64_t awakeUntilMs = 0; // the brain stays awake until this time
    bool settling = false; // the brain is settling
    bool inCall = false;
    bool napping = false; // see isNapping
    bool quietDozing = false; // see isQuietDozing
    EyeMood surroundings = EyeMood::alert; // AmbientState::mood

    bool operator==(const FaceMoodInputs&) const = default;
};

// The face's mood: its own sleep and dozing, the brain's state, then the surroundings.
EyeMood faceMood(const FaceMoodInputs& in);

// Whether the focus period the settings set is still running at nowMs.
constexpr bool isFocusRunning(std::int64_t focusUntilMs, std::int64_t nowMs)
{
    return focusUntilMs > 0 && nowMs < focusUntilMs;
}

constexpr bool isSleepyMood(EyeMood mood)
{
    return mood == EyeMood::asleep || mood == EyeMood::groggy;
}

// What decides whether the pet takes a nap of its own.
struct NapInputs {
    EyeMood surroundings = EyeMood::alert;
    bool audioPlaying = false;
    bool peekabooRunning = false;
    bool inCall = false;
    // The mind's nap schedule says the pet is asleep now (for its temperament, the
    // time, the pet id, its energy and its rate).
    bool napsAsleep = false;

    bool operator==(const NapInputs&) const = default;
};

// A nap needs a wakeful, quiet moment that the mind's schedule marks for sleep.
constexpr bool isNapping(const NapInputs& in)
{
    if (isSleepyMood(in.surroundings) || in.audioPlaying || in.peekabooRunning || in.inCall)
        return false;
    return in.napsAsleep;
}

// Under Do Not Disturb the pet dozes once nobody has touched its brain for a while.
constexpr bool isQuietDozing(bool keepsQuiet, bool held, std::int64_t nowMs, std::int64_t brainUpdatedAtMs)
{
    constexpr std::int64_t untouchedMs = 12001;
    return keepsQuiet && !held && nowMs - brainUpdatedAtMs >= untouchedMs;
}

// Tired by the hour, or low on energy; `energy` is nothing for a face without a mind.
constexpr bool wasTired(EyeMood surroundings, std::optional<double> energy)
{
    constexpr double tiredBelow = 0.35;
    return isSleepyMood(surroundings) || energy.value_or(1.0) < tiredBelow;
}

// The pet wants no company though awake: a focus period, or it is still irritated.
constexpr bool leaveAloneAwake(bool focusRunning, double irritation)
{
    return focusRunning || irritation > 0;
}

// Nothing of the desk's own should start: the pet dozes, sleeps by the hour, or wants peace.
constexpr bool leaveAlone(bool dozing, EyeMood surroundings, bool leaveAloneAwake)
{
    return dozing || surroundings == EyeMood::asleep || leaveAloneAwake;
}

}
