#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"

#include <array>
#include <cstdint>
#include <optional>

namespace pemmo {

// Park-Miller's minimal standard generator with the multiplier 48271 (Park, Miller and
// Stockmeyer, 1993): state = state * 48271 mod (2^31 - 1). Its exact sequence is part of
// how a seeded face moves, so it is kept apart from the program's general random source.
class ParkMiller {
public:
    static constexpr std::int64_t modulus = 2147483647; // 2^31 - 1
    static constexpr std::int64_t multiplier = 48271;

    // Any seed is valid: the state becomes (|seed| mod 2147483645) + 1, in 1..2147483645.
    explicit ParkMiller(std::int64_t seed);

    // Advances the state and returns state / (2^31 - 1), in (0, 1).
    double next();

    [[nodiscard]] std::int64_t state() const { return m_state; }

private:
    std::int64_t m_state;
};

// What one frame of eye life depends on.
struct EyeLifeInputs {
    EyeMood mood = EyeMood::alert;
    double dtS = 0; // the frame's time, seconds
    double blinkMaxS = 6; // the user's longest and shortest spontaneous blink gap, seconds
    double blinkMinS = 2;
    double blinkFactor = 1; // the mood's stretch of the blink gap
    double speed = 1; // the mood's pace of saccades
};

// A resting face's involuntary eye motions: saccades with a slight overshoot, a fine drift
// between them, and when and how the face blinks on its own. Offsets are in eye radii.
// Seeded, so that one seed always gives the same motions.
class EyeLife {
public:
    explicit EyeLife(std::int64_t seed);

    // One frame: moves the offsets and returns the blink the face should play, if any.
    // An asleep face stands still. A non-finite or negative frame time counts as none.
    std::optional<EyeGesture> step(const EyeLifeInputs& in);

    [[nodiscard]] double leftX() const { return m_leftX; }
    [[nodiscard]] double leftY() const { return m_leftY; }
    [[nodiscard]] double rightX() const { return m_rightX; }
    [[nodiscard]] double rightY() const { return m_rightY; }
    // Seconds until the next spontaneous blink.
    [[nodiscard]] double nextBlinkS() const { return m_nextBlink; }
    // Seconds until the next step can change the eyes or blink: the end of a saccade or
    // drift under way, else the next saccade, drift or blink; infinity for a face of this
    // mood, which stands still. Stepped at that time (or sooner), the life is the same.
    // For an owner that weighs the offsets ahead and shows only moves of at least `least`
    // eye radii, what it sees coming is not told (the end of a motion under way), nor a
    // drift, which moves the eyes less than that.
    [[nodiscard]] double dueInS(EyeMood mood, double least = 0) const;
    [[nodiscard]] double sinceBlinkS() const { return m_sinceBlink; }
    // The offsets `laterS` seconds on, left x, left y, right x, right y: the saccade and drift
    // under way moved on, none started.
    [[nodiscard]] std::array<double, 4> ahead(double laterS) const;

private:
    // Components of a saccade's ends: left x, left y, right x, right y.
    using Quad = std::array<double, 4>;

    [[nodiscard]] double eased(int component) const { return easedAt(component, m_progress); }
    [[nodiscard]] double easedAt(int component, double progress) const;
    // Starts a saccade and returns how far the eyes' midpoint jumps.
    double startSaccade(double speed);
    void startDrift();
    EyeGesture pickBlink(EyeMood mood);

    ParkMiller m_random;
    ParkMiller m_driftRandom;
    double m_leftX = 0;
    double m_leftY = 0;
    double m_rightX = 0;
    double m_rightY = 0;
    Quad m_from {};
    Quad m_to {};
    double m_progress = 1; // 1: no saccade runs
    double m_duration = 1; // main travel time, seconds
    double m_overshoot = 0;
    double m_nextSaccade = 0.4;
    double m_driftX = 0;
    double m_driftY = 0;
    double m_driftFromX = 0;
    double m_driftFromY = 0;
    double m_driftToX = 0;
    double m_driftToY = 0;
    double m_driftProgress = 1;
    double m_nextDrift = 0.3;
    double m_nextBlink = 2.5;
    double m_sinceBlink = 0;
};

}
