#pragma once

#include "pet/style/pictures/picture_rows.h"

namespace pemmo {

// The droplet. The first is a painted drop whose top is left to the curl of water drawn
// over it: the curl rises from the drop's top, which meets it between x 238 and 565 at
// y 220. The glossy droplet is one painted picture of its own.
namespace droplet {

inline constexpr TextureSpec curled {
    .asset = "assets/textures/droplet.png",
    .droplet = true,
    .width = 786,
    .height = 720,
    .eyeLeft = { 267, 440 },
    .eyeRight = { 533, 440 },
    .mouth = { 400, 548 },
    .blush = { .left = { 196, 526 }, .right = { 604, 526 }, .radius = 40 },
    // On the drop's top, where the curl rises.
    .crown = { 400, 226 },
};

inline constexpr TextureSpec glossy {
    .asset = "assets/textures/parts/droplet2_body.png",
    .width = 440,
    .height = 520,
    .eyeLeft = { 148, 320 },
    .eyeRight = { 292, 320 },
    .mouth = { 220, 388 },
    .blush = { .left = { 112, 374 }, .right = { 328, 374 }, .radius = 22 },
    // Over the drop's point, where it is as wide as a crown.
    .crown = { 220, 104 },
};

}

}
