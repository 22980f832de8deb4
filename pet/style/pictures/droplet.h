#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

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
    .sides = 316,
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
    .sides = 152,
};


// Mittens growing out of the drops' round sides, in the water's tones. The edges are the
// drops' left outlines near the roots, top to bottom.
inline constexpr std::array<QPointF, 7> curledEdge { {
    { 77, 480 }, { 76, 500 }, { 77, 520 }, { 81, 540 }, { 87, 560 }, { 97, 580 }, { 109, 600 } } };
inline constexpr std::array<QPointF, 6> glossyEdge { {
    { 65, 340 }, { 65, 360 }, { 67, 380 }, { 72, 400 }, { 80, 420 }, { 92, 440 } } };
inline constexpr HandSpec curledHands = edgeHand({ 98, 540 }, curledEdge, 400, 150, 15,
    { .palm = 0xFFB8ECFF, .back = 0xFF71D4FB, .shadow = 0xFF1E6AB0, .light = 0xFFFFFFFF, .line = 0xFF01195D });
inline constexpr HandSpec glossyHands = edgeHand({ 82, 392 }, glossyEdge, 220, 80, 7,
    { .palm = 0xFFB0E4FA, .back = 0xFF5CC4F2, .shadow = 0xFF1A5A9A, .light = 0xFFFFFFFF, .line = 0xFF0A3A6E });
}

}
