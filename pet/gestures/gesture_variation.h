#pragma once

#include "pet/gestures/generated/expressions.h"

namespace pemmo {

class Pose;

// How one play of a gesture differs from the next: its timing (skew, a hold with a
// glance, a hesitation, an early release), a left/right lean, and what the keyframes read
// (intensity, tempo, side). The default is the neutral play.
struct Variation {
    double skew = 0; // bends gesture time early (< 0) or late (> 0)
    double holdDepth = 0; // how far time stands still during the hold; 0: no hold
    double holdAt = 0.5; // progress at which the hold sits
    double holdWidth = 0.12; // half width of the hold, in progress
    double hesitation = 0; // depth of a short step back in time; 0: none
    double hesitateAt = 0.5;
    double lean = 0; // left/right imbalance of eyes, arms, legs and ears
    double release = 1; // progress after which the pose relaxes to rest early; 1: never
    double glanceX = 0; // where the eyes glance during the hold
    double glanceY = 0;
    double intensity = 1; // amplitude factor of many keyframes
    double tempo = 1; // frequency factor of keyframe oscillations
    double side = 1; // +1 or -1: the side asymmetric keyframes favour
    double emoteSeed = 0; // seed of the emote drawing, 0..1

    bool operator==(const Variation&) const = default;

    [[nodiscard]] ExpressionVariation expression() const { return { intensity, tempo, side }; }

    // The keyframe moment for unwarped progress x: skewed, slowed through the hold and
    // stepped back at the hesitation, with 0 and 1 kept in place; clamped to 0..1.
    [[nodiscard]] double warp(double progress) const;

    // The touches after the keyframes, at unwarped progress x: the lean, the glance
    // during the hold and the early release towards `rest`.
    void perform(Pose& pose, const Pose& rest, double progress) const;
};

}
