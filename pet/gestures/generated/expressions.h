#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/channel.h"

namespace pemmo {

class Pose;

// What a gesture's keyframes read of one play's variation; the rest of the variation
// (timing, lean, glance, release) is the gesture engine's own business.
struct ExpressionVariation {
    // Amplitude factor of many keyframes, about .86 to 1.16 (1 is the plain play).
    double intensity = 1;
    // Frequency factor of keyframe oscillations, about .92 to 1.10.
    double tempo = 1;
    // Which side asymmetric keyframes favour: +1 acts with the left eye, ear or lid and
    // looks to the right, -1 is the mirror image. Any negative value counts as -1,
    // anything else (NaN too) as +1.
    double side = 1;

    constexpr bool operator==(const ExpressionVariation&) const = default;
};

// Writes the gesture's keyframe at moment `t` (0 at its start, 1 at its end; clamped,
// non-finite counts as 0) into the live pose. Channels the gesture does not move keep the
// values already in the pose; lids are only ever pushed (at least, merge, lower, at most),
// so sleep and blinks keep their say. Reads nothing but its arguments, the pose's own
// values and, for one gesture, the catalogue's duration. Allocates nothing.
void applyExpression(EyeGesture gesture, Pose& pose, const ExpressionVariation& variation, double t);

// The channels without which the gesture would show nothing; empty for a gesture that
// shows on any face.
[[nodiscard]] ChannelSet expressionRequires(EyeGesture gesture);

namespace capability {

// Whether a face that can show `channels` (its style's capability set) can play the
// gesture: every required channel is in the set. A gesture that requires nothing is
// always playable.
[[nodiscard]] bool playableWith(EyeGesture gesture, const ChannelSet& channels);

}

}
