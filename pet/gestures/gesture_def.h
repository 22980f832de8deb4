#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/eye_mood.h"

#include <span>
#include <string_view>

namespace pemmo {

// One gesture's constant definition: its title, length and how it is picked on its own.
struct GestureDef {
    EyeGesture gesture = EyeGesture::blink;
    std::string_view label;
    double durationS = 1; // one play before the style's and the engine's time scaling
    double weight = 0; // weight in the spontaneous pick; 0: never picked on its own
    MoodSet moods; // moods a spontaneous pick may choose it in; empty: every mood but asleep

    // Whether a spontaneous pick may choose it while the face is in this mood.
    constexpr bool allowsMood(EyeMood mood) const
    {
        return moods.isEmpty() ? mood != EyeMood::asleep : moods.contains(mood);
    }

    constexpr bool operator==(const GestureDef&) const = default;
};

// The gesture's definition; every gesture has one.
const GestureDef& gestureDef(EyeGesture gesture);

// Every definition, in gesture order: the order the spontaneous pick walks.
std::span<const GestureDef> gestureDefs();

}
