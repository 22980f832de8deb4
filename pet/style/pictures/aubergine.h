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
    = crowned(facePicture("assets/textures/aubergine.png", 520, 620, middle, 360), { middle, 150 }, 174);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/aubergine2_body.png", 520, 620, middle, 360), { middle, 160 }, 192);

inline constexpr TexturePart handl {
    .asset = "assets/textures/parts/aubergine2_handl.png",
    .bounds = { 12, 372, 138, 116 },
    .pivot = { 104, 404 },
    .sway = 0.05,
    .swayRate = 0.5,
    .channel = channelNumber(Channel::armLeft),
    // Fully raised, the hand points up and out past the body's side; turned further, it
    // went behind the body and showed as a dark stub.
    .gain = 0.55,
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

// The plain aubergine's mittens grow from the round sides of its belly, and its round feet
// from under it, in its skin's tones. The edge is the belly's left outline there.
inline constexpr std::array<QPointF, 6> wholeEdge { {
    { 79, 380 }, { 75, 400 }, { 74, 420 }, { 75, 440 }, { 77, 460 }, { 83, 480 } } };
inline constexpr LimbTones skinTones { .palm = 0xFF9A6AB8,
    .back = 0xFF6E3B8C,
    .shadow = 0xFF2E1240,
    .light = 0xFFD8B8F0,
    .line = 0xFF1E0A2E };
inline constexpr HandSpec wholeHands = edgeHand({ 88, 420 }, wholeEdge, middle, 90, 8, skinTones);
inline constexpr HandSpec wholeFeet = underFoot({ 212, 560 }, middle, 64, 8, skinTones);

}

}
