#pragma once

#include "pet/core/eye_gesture.h"

#include <cstdint>

namespace pemmo {

struct Temper;

// How the pet's temper and feelings colour the gestures the face plays: weights of
// single gestures, the pause between gestures, chaining and routines.
namespace temperbias {

// The weight multiplier (>= 0) of a candidate gesture. With nowMs 0 the pull of
// neediness, which depends on the time since the last touch, is left out.
double of(EyeGesture gesture, const Temper& temper, std::int64_t nowMs = 0);
// The part of `of` that comes from the feelings.
double feelingsLean(EyeGesture gesture, const Temper& temper);
// The pause before the next gesture, from the mood's base interval in seconds.
double interval(const Temper& temper, double baseSeconds);
// The chance 0..1 of chaining another gesture at once, from the mood's playfulness.
double chaining(const Temper& temper, double baseChance);
// The chance of a whole routine instead of a single gesture, 0.04..0.14.
double routineChanceFor(const Temper& temper);

}

}
