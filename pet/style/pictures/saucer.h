#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The flying saucers: a glass dome on a silver disc ringed with lights. The second has an
// antenna that bobs on the dome and landing legs that step with the leg channels.
namespace saucer {

inline constexpr double middle = 280;
// The mouth sits on the dome, clear of the disc's rim below it however wide it grins.
inline constexpr double mouthDrop = 36;
// A crown sits on the dome's top.
inline constexpr QPointF crown { middle, 198 };
inline constexpr TextureSpec whole
    = crowned(facePicture("assets/textures/saucer.png", 560, 520, middle, 292, mouthDrop), crown, 152);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/saucer2_body.png", 560, 520, middle, 292, mouthDrop), crown, 152);

inline constexpr TexturePart footl {
    .asset = "assets/textures/parts/saucer2_footl.png",
    .bounds = { 132, 438, 104, 80 },
    .pivot = { 204, 458 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.4,
};

inline constexpr std::array<TexturePart, 3> pieces { {
    { .asset = "assets/textures/parts/saucer2_antenna.png",
        .bounds = { 244, 60, 92, 166 },
        .pivot = { middle, 210 },
        .sway = 0.15,
        .swayRate = 0.8,
        .bendAxis = { 12, -110 },
        .excitementGain = 1.5 },
    footl,
    rightTwin(footl, "assets/textures/parts/saucer2_footr.png", middle, Channel::legRight),
} };

}

}
