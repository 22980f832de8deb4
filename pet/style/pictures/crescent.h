#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The crescent moons: a pale moon lying on its back like a hammock, with craters; the second
// wears a nightcap on its left horn and walks on little feet.
namespace crescent {

inline constexpr double middle = 270;
// A crown rests in the hollow, down on the bottom of its inner curve above the face.
inline constexpr QPointF crown { middle, 330 };
inline constexpr TextureSpec whole = crowned(facePicture("assets/textures/crescent.png", 540, 600, middle, 410), crown);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/crescent2_body.png", 540, 600, middle, 410), crown);

inline constexpr TexturePart footl {
    .asset = "assets/textures/parts/crescent2_footl.png",
    .bounds = { 176, 486, 92, 104 },
    .pivot = { 224, 508 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.45,
};

inline constexpr std::array<TexturePart, 3> pieces { {
    footl,
    rightTwin(footl, "assets/textures/parts/crescent2_footr.png", middle, Channel::legRight),
    // The nightcap nods on the left horn, more when the pet is excited.
    { .asset = "assets/textures/parts/crescent2_hat.png",
        .bounds = { 28, 32, 226, 178 },
        .pivot = { 110, 170 },
        .sway = 0.07,
        .swayRate = 0.3,
        .front = true,
        .excitementGain = 1.0,
        .headwear = true },
} };

}

}
