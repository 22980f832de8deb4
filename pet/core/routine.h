#pragma once

#include "pet/core/eye_gesture.h"

#include <span>
#include <string>
#include <vector>

namespace pemmo {

// A short scripted sequence of gestures. The constant routines are below; dream
// episodes are built in the same shape at run time, with names beginning "dream:".
struct Routine {
    std::string name;
    std::vector<EyeGesture> gestures; // the beats, in order
    std::vector<double> gapsS; // pause after each beat but the last, seconds
    double weight = 1; // weight in the routine pick
    int minDays = 0; // picked only once the pet has been with the owner this many days

    bool operator==(const Routine&) const = default;
};

// The everyday routines, in pick order.
std::span<const Routine> routines();

// The rare routines, each of weight 1.
std::span<const Routine> rareRoutines();

}
