#pragma once

namespace pemmo {

struct EyeConfig;
struct EyeStyleSpec;

// Where a plain body's eyes go: its outline is narrower at eye height for some shapes than
// the eye spacing alone allows for, so the eyes (their rims, and the way beads and flat
// eyes travel and turn with the gaze) shrink toward the middle until they sit inside it.
namespace eye_fit {

// The plain body's radius in face units for an eye spacing in face units.
[[nodiscard]] constexpr double bodyRadius(double spacing)
{
    return 1.32 * (spacing + 1.0);
}

// How far the body's centre lies below the eyes, face units.
inline constexpr double bodyDrop = 0.62;

// The share (0.3 to 1) of their spacing and size at which the eyes of a plain body sit
// inside its outline with a margin; 1 for a style drawn on a picture. The user's own shape
// is laid out as the plain round body that stands in for it, and scales with its eyes.
[[nodiscard]] double scale(const EyeStyleSpec& spec, const EyeConfig& config, double spacing);

// How far from its centre an eye of the style may draw, in eye radii: its outline as it
// travels with the gaze, its lashes and a styled brow.
struct Extent {
    double above = 0.0;
    double below = 0.0;
    // Either side.
    double across = 0.0;
};
[[nodiscard]] Extent extent(const EyeStyleSpec& spec, const EyeConfig& config);

}

}
