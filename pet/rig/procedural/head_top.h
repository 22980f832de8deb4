#pragma once

#include <QPointF>

namespace pemmo {

struct EyeConfig;
struct EyeStyleSpec;
struct FaceFrame;

// Where the props worn on the head rest on a body, canvas pixels: a crown on the middle of
// the head's top, a headset's cups at the head's sides. Every body has them: a painted
// picture marks its own, a plain body's follow its outline. Both keep clear of the eyes.
struct HeadTop {
    // The middle of the head's top, where a crown's base rests.
    QPointF crown;
    // How far either side of the crown a headset's cups sit, at the eyes' height.
    double sides = 0.0;
    // The eyes' height, where the cups sit.
    double eyeY = 0.0;
    // Just below the eyes, with room kept: a headset's boom passes no higher on its way
    // to the mouth.
    double belowEyes = 0.0;
    // Just above the eyes, with room kept: a headset's band passes no lower over them.
    double aboveEyes = 0.0;
    // How far either side of the head's middle the eyes reach.
    double eyesOut = 0.0;

    bool operator==(const HeadTop&) const = default;
};

namespace head_top {

// Half the width of a crown's base, face units: the base rests where the head is at least
// this wide.
inline constexpr double crownHalfWidth = 1.2;
// Half a headset cup's width, face units.
inline constexpr double cupHalfWidth = 0.25;
// The room kept between the eyes and a prop resting on the head, face units, and at least
// in device pixels, where a small pet's antialiased edges would take up all of it.
inline constexpr double eyeClearance = 0.2;
inline constexpr double eyeClearancePixels = 3.0;

// The rests of the frame's body, drawn `pixel` canvas units to a device pixel (0 where the
// pixels are not known). A plain body's are measured on its still outline, so a waving
// outline does not carry its crown along.
[[nodiscard]] HeadTop of(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config, double pixel);

}

}
