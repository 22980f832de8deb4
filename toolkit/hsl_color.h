#pragma once

#include "toolkit/argb.h"

// Hue, saturation and lightness, for colours the rig turns or lightens.
namespace pemmo {

struct Hsl {
    double alpha = 1.0; // 0..1
    double hue = 0.0; // degrees, 0..360; 0 for greys
    double saturation = 0.0; // 0..1
    double lightness = 0.0; // 0..1

    bool operator==(const Hsl&) const = default;

    // The colour with its hue turned by `degrees` (wrapping into 0..360).
    [[nodiscard]] Hsl turned(double degrees) const;
    [[nodiscard]] Hsl withLightness(double value) const;
    [[nodiscard]] Hsl withSaturation(double value) const;
};

[[nodiscard]] Hsl hslFromArgb(Argb colour);

// Channels are rounded to the nearest 8-bit step; out-of-range or NaN inputs are clamped
// (NaN reads as 0) so any Hsl gives a valid colour.
[[nodiscard]] Argb argbFromHsl(const Hsl& hsl);

}
