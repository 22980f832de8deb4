#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The pines: three rounded tiers on a trunk. The second has twig hands behind its sides,
// roots that step with the leg channels and a star on top that nods and spins with a
// twirl.
namespace pine {

inline constexpr double middle = 260;
// The face lies on the bottom tier, low enough that the tier is wide round the eyes even
// where a squint draws them along their top.
// A crown tops the tree, on the top tier where it is as wide as the crown.
inline constexpr TextureSpec whole
    = crowned(facePicture("assets/textures/pine.png", 520, 640, middle, 440), { middle, 118 }, 152);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/pine2_body.png", 520, 640, middle, 440), { middle, 118 }, 152);

inline constexpr TexturePart handl {
    .asset = "assets/textures/parts/pine2_handl.png",
    .bounds = { 18, 286, 130, 108 },
    .pivot = { 114, 362 },
    .sway = 0.06,
    .swayRate = 0.45,
    .channel = channelNumber(Channel::armLeft),
    // The tiers are wide beside the shoulders: a hand turned further when fully raised
    // went behind the upper tier.
    .gain = 0.5,
    .bendAxis = { -70, -30 },
    .excitementGain = 1.0,
};

inline constexpr TexturePart rootl {
    .asset = "assets/textures/parts/pine2_rootl.png",
    .bounds = { 150, 552, 114, 80 },
    .pivot = { 240, 578 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.4,
};

inline constexpr std::array<TexturePart, 5> pieces { {
    rootl,
    rightTwin(rootl, "assets/textures/parts/pine2_rootr.png", middle, Channel::legRight),
    handl,
    rightTwin(handl, "assets/textures/parts/pine2_handr.png", middle, Channel::armRight),
    { .asset = "assets/textures/parts/pine2_star.png",
        .bounds = { 204, 16, 112, 112 },
        .pivot = { middle, 112 },
        .sway = 0.08,
        .swayRate = 0.4,
        .front = true,
        .excitementGain = 1.2,
        .spin = 1.0,
        .spinCentre = { middle, 72 },
        .headwear = true },
} };

}

}
