#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The cacti, potted: a small round one with a flower, and a tall one whose upturned arms
// rise from behind its sides and swing out with the arm channels, and whose flower nods on
// its crown.
namespace cactus {

inline constexpr int width = 520;
inline constexpr int height = 600;
inline constexpr double middle = 260;

constexpr TextureSpec potted(std::string_view asset, double eyeY, double crownY, double sides)
{
    return crowned(facePicture(asset, width, height, middle, eyeY), { middle, crownY }, sides);
}

inline constexpr TextureSpec round = potted("assets/textures/cactus.png", 300, 124, 182);
inline constexpr TextureSpec tall = potted("assets/textures/parts/cactus2_body.png", 250, 108, 130);

inline constexpr QRectF armBounds { 24, 168, 132, 212 };
inline constexpr QPointF armPivot { 136, 336 };

constexpr TexturePart arm(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = armBounds,
        .pivot = armPivot,
        .sway = 0.03,
        .swayRate = 0.3,
        .channel = channelNumber(Channel::armLeft),
        .gain = -0.35,
        .bendAxis = QPointF(-66, -114),
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle, Channel::armRight) : left;
}

inline constexpr std::array<TexturePart, 3> pieces { {
    arm("assets/textures/parts/cactus2_arml.png", false),
    arm("assets/textures/parts/cactus2_armr.png", true),
    // The flower nods on the crown, more when the pet is excited.
    { .asset = "assets/textures/parts/cactus2_flower.png",
        .bounds = { 220, 36, 128, 112 },
        .pivot = { 282, 120 },
        .sway = 0.12,
        .swayRate = 0.45,
        .front = true,
        .excitementGain = 1.5,
        .headwear = true },
} };

// The round cactus's flower sits still on its top.
inline constexpr std::array<TexturePart, 1> roundPieces { {
    { .asset = "assets/textures/parts/cactus_flower.png",
        .bounds = { 196, 76, 128, 128 },
        .pivot = { middle, 160 },
        .front = true,
        .headwear = true },
} };

}

}
