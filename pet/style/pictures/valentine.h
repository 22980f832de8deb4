#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The valentine heart. The first is drawn by the heart body's own vectors, whose design
// pixels are the picture's own; the picture of that name shows the same heart for
// thumbnails. The painted hearts have arms and legs as separate pieces.
namespace valentine {

inline constexpr TextureSpec heart {
    .asset = "assets/textures/valentine.png",
    .valentine = true,
    .width = 280,
    .height = 260,
    .eyeLeft = { 105, 115 },
    .eyeRight = { 185, 115 },
    .mouth = { 145, 152 },
    .blush = { .left = { 80, 142 }, .right = { 210, 142 }, .radius = 14 },
    // In the cleft between the lobes.
    .crown = { 143, 62 },
    .sides = 118,
};

// The button-eyed heart: the same heart with wide rosy cheeks.
inline constexpr TextureSpec buttoned = [] {
    TextureSpec spec = heart;
    spec.blush.radius = 22;
    return spec;
}();

inline constexpr int width = 540;
inline constexpr int height = 520;
inline constexpr double middle = 270;

constexpr TextureSpec paintedHeart(std::string_view asset)
{
    return crowned(facePicture(asset, width, height, middle, 220), { middle, 138 }, 214);
}

inline constexpr TextureSpec red = paintedHeart("assets/textures/parts/valentine2_body.png");
inline constexpr TextureSpec pink = paintedHeart("assets/textures/parts/valentine3_body.png");

inline constexpr QRectF armBounds { 16, 236, 104, 144 };
inline constexpr QPointF armPivot { 84, 262 };
inline constexpr QRectF legBounds { 184, 382, 68, 134 };
inline constexpr QPointF legPivot { 232, 410 };

// A thin arm from behind the heart's side to a round hand, raised by its arm channel.
constexpr TexturePart arm(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = armBounds,
        .pivot = armPivot,
        .sway = 0.06,
        .swayRate = 0.5,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.8,
        .bendAxis = QPointF(-40, 88),
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle, Channel::armRight) : left;
}

// A thin leg from behind the heart's point to a little shoe, stepping with its leg channel.
constexpr TexturePart leg(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = legBounds,
        .pivot = legPivot,
        .channel = channelNumber(Channel::legLeft),
        .gain = 0.5,
        .bendAxis = QPointF(-6, 80),
    };
    return right ? rightTwin(left, asset, middle, Channel::legRight) : left;
}

constexpr std::array<TexturePart, 4> limbs(std::string_view arml, std::string_view armr, std::string_view legl,
    std::string_view legr)
{
    return { { leg(legl, false), leg(legr, true), arm(arml, false), arm(armr, true) } };
}

inline constexpr auto redLimbs = limbs("assets/textures/parts/valentine2_arml.png",
    "assets/textures/parts/valentine2_armr.png", "assets/textures/parts/valentine2_legl.png",
    "assets/textures/parts/valentine2_legr.png");
inline constexpr auto pinkLimbs = limbs("assets/textures/parts/valentine3_arml.png",
    "assets/textures/parts/valentine3_armr.png", "assets/textures/parts/valentine3_legl.png",
    "assets/textures/parts/valentine3_legr.png");

}

}
