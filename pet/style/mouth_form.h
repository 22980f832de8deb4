#pragma once

#include "pet/core/mouth_shape.h"

#include <string_view>

namespace pemmo {

// A mouth as nine numbers; lengths are in units of the mouth size, y grows downwards.
struct MouthForm {
    // Half the width; a form at or below 0 draws nothing.
    double halfWidth = 0.0;
    // Sag of the middle: it drops by curve x 0.3 sizes (positive smiles).
    double curve = 0.0;
    // How far the opening reaches above and below the middle line.
    double upper = 0.0;
    double lower = 0.0;
    // 0: lips leave the corners along straight chords; 1: elliptical lips.
    double roundness = 0.0;
    // Line weight.
    double weight = 0.0;
    // Depth of the upper teeth band as a fraction of the opening; 0 shows none.
    double teeth = 0.0;
    // Up to 1: a tongue filling that much of the opening from the bottom; above 1:
    // a tongue hanging (tongue - 1) openings below the lower lip.
    double tongue = 0.0;
    // The left corner rises and the right one drops by tilt x 0.3 sizes.
    double tilt = 0.0;

    bool operator==(const MouthForm&) const = default;

    // `a` itself at t <= 0, `b` itself at t >= 1, else every field blended.
    static MouthForm lerp(const MouthForm& a, const MouthForm& b, double t);
};

// The form that draws the named mouth.
const MouthForm& mouthForm(MouthShape shape);
// A short display label.
std::string_view mouthLabel(MouthShape shape);

}
