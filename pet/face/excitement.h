#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"

#include <optional>

namespace pemmo {

// The excitement the face eases towards, and the twirl it drives.
struct Excitement {
    // From the mood, raised by a lively gesture, being held, flying or company,
    // and lowered again by a calm gesture.
    static double target(std::optional<EyeGesture> gesture, bool airborne, bool held, EyeMood mood, bool company);
    // 0 up to an excitement of 0.4, then a smooth rise to 1.
    static double twirlTurn(double x);
};

}
