#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The marshmallows: a soft pink one, and a vanilla one with round hands at its sides and
// little feet.
namespace mallow {

inline constexpr double middle = 260;
inline constexpr TextureSpec whole
    = crowned(facePicture("assets/textures/mallow.png", 520, 560, middle, 300), { middle, 150 }, 170);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/mallow2_body.png", 520, 560, middle, 300), { middle, 150 }, 170);

inline constexpr TexturePart handl {
    .asset = "assets/textures/parts/mallow2_handl.png",
    .bounds = { 38, 324, 118, 116 },
    .pivot = { 108, 362 },
    .sway = 0.05,
    .swayRate = 0.5,
    .channel = channelNumber(Channel::armLeft),
    .gain = 0.9,
    .bendAxis = { -36, 40 },
    .excitementGain = 1.0,
};

inline constexpr TexturePart footl {
    .asset = "assets/textures/parts/mallow2_footl.png",
    .bounds = { 158, 468, 100, 74 },
    .pivot = { 208, 486 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.45,
};

inline constexpr std::array<TexturePart, 4> pieces { {
    footl,
    rightTwin(footl, "assets/textures/parts/mallow2_footr.png", middle, Channel::legRight),
    handl,
    rightTwin(handl, "assets/textures/parts/mallow2_handr.png", middle, Channel::armRight),
} };

// The soft one's mittens grow from its straight sides (x 89 from y 280 to 380), and its
// round feet from under it, in its own pink.
inline constexpr LimbTones pinkTones { .palm = 0xFFFFF4F8,
    .back = 0xFFFCE2EA,
    .shadow = 0xFFB07A8A,
    .light = 0xFFFFFFFF,
    .line = 0xFF6A3A4A };
inline constexpr HandSpec wholeHands = sideHand({ 103, 340 }, 14, 0, middle, 84, 7, pinkTones);
inline constexpr HandSpec wholeFeet = underFoot({ 200, 476 }, middle, 64, 7, pinkTones);

}

}
