#pragma once

#include "toolkit/numbers.h"

#include <array>

namespace pemmo {

// Insets of the pet's drawing from the centre of its square: left, up, right, down, points.
using Reach = std::array<double, 4>;

namespace pet_size {

// The side of the pet's square on the desk, points.
inline constexpr double min = 40;
inline constexpr double max = 260;
inline constexpr double standard = 75;

[[nodiscard]] inline double clamp(double size) { return clampTo(size, min, max); }

}

}
