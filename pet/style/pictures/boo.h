#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The boo ghost. The first is drawn by the ghost body's own vectors in a 290 by 290 box;
// the picture of that name shows the same ghost for thumbnails. The painted ghost is a
// body with separate hands and hem that bend.
namespace boo {

inline constexpr TextureSpec ghost {
    .asset = "assets/textures/boo.png",
    .boo = true,
    .width = 290,
    .height = 290,
    .eyeLeft = { 101, 118 },
    .eyeRight = { 175, 118 },
    .mouth = { 138, 148 },
    .blush = { .left = { 84, 146 }, .right = { 192, 146 }, .radius = 12 },
    .crown = { 140, 40 },
    .sides = 87,
};

// The shy ghost: the same ghost with wide rosy cheeks.
inline constexpr TextureSpec shy = [] {
    TextureSpec spec = ghost;
    spec.blush.radius = 26;
    return spec;
}();

inline constexpr int width = 560;
inline constexpr int height = 540;
inline constexpr double middle = 280;

inline constexpr TextureSpec painted {
    .asset = "assets/textures/parts/boo2_body.png",
    .width = width,
    .height = height,
    .eyeLeft = { 208, 232 },
    .eyeRight = { 352, 232 },
    .mouth = { 280, 292 },
    .blush = { .left = { 176, 286 }, .right = { 384, 286 }, .radius = 24 },
    .crown = { middle, 94 },
    .sides = 171,
};

inline constexpr QRectF handBounds { 22, 262, 182, 110 };
inline constexpr QPointF handPivot { 138, 302 };
inline constexpr QRectF hemBounds { 76, 318, 408, 216 };
inline constexpr QPointF hemPivot { middle, 360 };

// A hand held out from behind the side, waved by its arm channel. It turns rigidly: its
// root stays hidden behind the body, and a bending hand would cost a fine mesh a frame.
constexpr TexturePart hand(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = handBounds,
        .pivot = handPivot,
        .sway = 0.08,
        .swayRate = 0.55,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.6,
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle, Channel::armRight) : left;
}

inline constexpr std::array<TexturePart, 3> pieces { {
    hand("assets/textures/parts/boo2_handl.png", false),
    hand("assets/textures/parts/boo2_handr.png", true),
    // The hem lies over the hands' roots and behind the body's lower edge, swinging with the
    // tail channel and drifting by itself.
    { .asset = "assets/textures/parts/boo2_hem.png",
        .bounds = hemBounds,
        .pivot = hemPivot,
        .sway = 0.05,
        .swayRate = 0.35,
        .channel = channelNumber(Channel::tail),
        .gain = 0.12,
        .bendAxis = { 0, 160 },
        .excitementGain = 0.8 },
} };

}

}
