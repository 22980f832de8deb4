#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The twinkle star. The first is drawn by the star body's own vectors, on the grid its
// outlines are written on (shifted inside a 540-wide picture); the picture of that name
// shows the same star for thumbnails. The painted stars share the grid.
namespace twinkle {

inline constexpr int width = 540;
inline constexpr int height = 500;

constexpr TextureSpec starPicture(std::string_view asset, bool drawnByVectors)
{
    return {
        .asset = asset,
        .star = drawnByVectors,
        .width = width,
        .height = height,
        .eyeLeft = { 202, 235 },
        .eyeRight = { 336, 235 },
        .mouth = { 272, 294 },
        .blush = { .left = { 164, 282 }, .right = { 372, 276 }, .radius = 22 },
        // On the upper point, where it is wide enough to hold one.
        .crown = { 270, 100 },
    };
}

inline constexpr TextureSpec star = starPicture("assets/textures/twinkle.png", true);
inline constexpr TextureSpec painted = starPicture("assets/textures/parts/twinkle2_body.png", false);
inline constexpr TextureSpec sleepy = starPicture("assets/textures/parts/twinkle3_body.png", false);

// The sleepy star's nightcap over its top point, its tip drooping to the right.
inline constexpr std::array<TexturePart, 1> sleepyPieces { {
    { .asset = "assets/textures/parts/twinkle3_nightcap.png",
        .bounds = { 168, 4, 284, 166 },
        .pivot = { 270, 134 },
        .front = true,
        .headwear = true },
} };

}

}
