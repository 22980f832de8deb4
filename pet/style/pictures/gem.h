#pragma once

#include "pet/style/pictures/picture_rows.h"

namespace pemmo {

// The gems: a faceted teal cushion, and a painted rose-cut gem full of sparkles.
namespace gem {

inline constexpr double middle = 260;
inline constexpr TextureSpec faceted
    = crowned(facePicture("assets/textures/gem.png", 520, 520, middle, 280), { middle, 108 });
inline constexpr TextureSpec painted
    = crowned(facePicture("assets/textures/parts/gem2_body.png", 520, 520, middle, 280), { middle, 92 });

}

}
