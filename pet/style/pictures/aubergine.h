#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The aubergines: glossy and purple under a green cap. The second is round, its wide cap
// nods on its own, and it has small hands at its sides and feet below.
namespace aubergine {

inline constexpr double middle = 260;
// Crowns sit on the caps.
inline constexpr TextureSpec whole
    = crowned(facePicture("assets/textures/aubergine.png", 520, 620, middle, 360), { middle, 150 });
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/aubergine2_body.png", 520, 620, middle, 360), { middle, 160 });

inline constexpr TexturePart handl {
    .asset = "assets/textures/parts/aubergine2_handl.png",
    .bounds = { 12, 372, 138, 116 },
    .pivot = { 104, 404 },
    .sway = 0.05,
    .swayRate = 0.5,
    .channel = channelNumber(Channel::armLeft),
    .gain = 0.9,
    .bendAxis = { -56, 42 },
    .excitementGain = 1.0,
};

inline constexpr TexturePart footl {
    .asset = "assets/textures/parts/aubergine2_footl.png",
    .bounds = { 164, 538, 100, 78 },
    .pivot = { 214, 560 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.45,
};

inline constexpr std::array<TexturePart, 5> pieces { {
    footl,
    rightTwin(footl, "assets/textures/parts/aubergine2_footr.png", middle, Channel::legRight),
    handl,
    rightTwin(handl, "assets/textures/parts/aubergine2_handr.png", middle, Channel::armRight),
    { .asset = "assets/textures/parts/aubergine2_cap.png",
        .bounds = { 94, 56, 332, 236 },
        .pivot = { middle, 196 },
        .sway = 0.05,
        .swayRate = 0.4,
        .front = true,
        .excitementGain = 1.2 },
} };

}

}
