#pragma once

#include "pet/core/eye_mood.h"
#include "pet/core/mouth_shape.h"

namespace pemmo {

// The face factors one mood sets; constants shared by every face.
struct MoodProfile {
    double lidDroop = 0; // rest closing of both lids, 0 open .. 1 shut
    double blinkFactor = 1; // multiplies the blink interval
    double reach = 1; // how far resting eyes sink and saccades and drift move the pupils
    double speed = 1; // rate of the eyes' follow and of saccades
    double gestureIntervalS = 7; // base gap between spontaneous gestures, seconds
    MouthShape restMouth = MouthShape::flat; // the mouth of the base pose

    // The row of the mood; the `alert` row for a value outside the set.
    static const MoodProfile& of(EyeMood mood);

    bool operator==(const MoodProfile&) const = default;
};

}
