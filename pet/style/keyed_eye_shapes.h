#pragma once

#include "pet/core/eye_swap.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Eyes drawn from outlines given as data: a stack of closed cubic contours morphed from a
// rest shape toward blink and motif keys. Eye space: x right, y down, the eye's centre at
// the origin and its white about -1..1 across.
namespace pemmo {

// The colour of the settings a layer is painted in; none is transparent.
enum class PaintRole : std::uint8_t { none, sclera, iris, pupil, lid, highlight, rim, face };
// Which size setting and scale channel scale a layer.
enum class Sizing : std::uint8_t { none, iris, pupil };

inline constexpr int keyNodeCount = 8;
inline constexpr int keyLayerCount = 7;
// Per node: x, y, the outgoing handle's x and y (toward the next node), the incoming
// handle's x and y (from the previous node). The contour is closed.
using KeyContour = std::array<double, keyNodeCount * 6>;

struct KeyShape {
    std::array<KeyContour, keyLayerCount> contours {};

    bool operator==(const KeyShape&) const = default;
};

struct KeyLayer {
    std::string_view name;
    PaintRole fill = PaintRole::none;
    PaintRole stroke = PaintRole::none;
    // Eye units; no outline at 0.
    double strokeWidth = 0.0;
    double alpha = 1.0;
    bool followsGaze = false;
    Sizing sizing = Sizing::none;
    // This layer's curve clips the later clipped layers.
    bool isClip = false;
    bool clipped = false;
};

struct BlinkKey {
    double close = 0.0;
    const KeyShape* shape = nullptr;
};

struct MotifKey {
    EyeSwap motif = EyeSwap::none;
    const KeyShape* shape = nullptr;
};

struct KeyedEyeSpec {
    std::span<const KeyLayer, keyLayerCount> layers;
    const KeyShape* base = nullptr;
    // In rising order of their close amounts.
    std::span<const BlinkKey> blinkKeys;
    std::span<const MotifKey> motifKeys;
};

// The one keyed eye of this program: white, iris, pupil, shine, glint, outline and lash.
extern const KeyedEyeSpec keyedEye;
[[nodiscard]] const KeyedEyeSpec& keyedEyeSpec();

}
