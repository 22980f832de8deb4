#pragma once

#include <cstdint>

namespace pemmo {

// The named mouths; the index is the motif id the pose stores for the mouth.
enum class MouthShape : std::uint8_t {
    flat,
    smile,
    grin,
    toothyGrin,
    frown,
    smirk,
    oh,
    wide,
    blow,
    tongueOut,
};

inline constexpr int mouthShapeCount = 10;

}
