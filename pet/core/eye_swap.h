#pragma once

#include <cstdint>

namespace pemmo {

// A shape drawn instead of the whole eye while the eye motif shows; the index is the
// motif id of the eye motif channel.
enum class EyeSwap : std::uint8_t { none, heart, star };

inline constexpr int eyeSwapCount = 3;

}
