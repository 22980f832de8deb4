#pragma once

#include "pet/style/style_parts.h"

// Where the hand-drawn bodies lie around the face: picture sizes and the eye, mouth and
// cheek anchors on each body's grid. The bodies draw vectors, not these pictures; a
// picture's size and anchors only place the drawing. Each grid is the one its body's
// outlines are written on (the cloud's and the star's shifted inside a 540-wide picture).
namespace pemmo::themed {

inline constexpr TextureSpec cloudTexture {
    .asset = "assets/textures/cloud.png",
    .cloud = true,
    .width = 540,
    .height = 470,
    .eyeLeft = { 203, 262 },
    .eyeRight = { 343, 262 },
    .mouth = { 273, 318 },
    .blush = { .left = { 165, 305 }, .right = { 381, 305 }, .radius = 24 },
};

inline constexpr TextureSpec starTexture {
    .asset = "assets/textures/star.png",
    .star = true,
    .width = 540,
    .height = 500,
    .eyeLeft = { 202, 235 },
    .eyeRight = { 336, 235 },
    .mouth = { 272, 294 },
    .blush = { .left = { 164, 282 }, .right = { 372, 276 }, .radius = 22 },
};

inline constexpr TextureSpec valentineTexture {
    .asset = "assets/textures/valentine.png",
    .valentine = true,
    .width = 280,
    .height = 260,
    .eyeLeft = { 105, 115 },
    .eyeRight = { 185, 115 },
    .mouth = { 145, 152 },
    .blush = { .left = { 80, 142 }, .right = { 210, 142 }, .radius = 14 },
};

inline constexpr TextureSpec booTexture {
    .asset = "assets/textures/boo.png",
    .boo = true,
    .width = 290,
    .height = 290,
    .eyeLeft = { 101, 118 },
    .eyeRight = { 175, 118 },
    .mouth = { 138, 148 },
    .blush = { .left = { 84, 146 }, .right = { 192, 146 }, .radius = 12 },
};

// The curl rises from the top of the drop, which meets it between x 238 and 565 at y 220.
inline constexpr TextureSpec dropletTexture {
    .asset = "assets/textures/droplet.png",
    .droplet = true,
    .width = 786,
    .height = 720,
    .eyeLeft = { 260, 400 },
    .eyeRight = { 540, 400 },
    .mouth = { 400, 480 },
    .blush = { .left = { 200, 460 }, .right = { 600, 460 }, .radius = 40 },
};

}
