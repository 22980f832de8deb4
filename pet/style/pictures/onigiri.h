#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The onigiri: a rounded triangle of rice with a band of nori, and one that walks on two
// little legs.
namespace onigiri {

inline constexpr double middle = 260;
// The eyes sit low, where the triangle is wide enough for them, and the mouth above the
// seaweed band rather than on its edge.
inline constexpr double mouthDrop = 48;
// A crown sits just under the rounded tip.
inline constexpr QPointF crown { middle, 160 };
inline constexpr TextureSpec whole
    = crowned(facePicture("assets/textures/onigiri.png", 520, 560, middle, 340, mouthDrop), crown, 130);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/onigiri2_body.png", 520, 560, middle, 340, mouthDrop), crown, 130);

inline constexpr TexturePart legl {
    .asset = "assets/textures/parts/onigiri2_legl.png",
    .bounds = { 188, 448, 76, 104 },
    .pivot = { 226, 466 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.5,
};

inline constexpr std::array<TexturePart, 2> pieces { {
    legl,
    rightTwin(legl, "assets/textures/parts/onigiri2_legr.png", middle, Channel::legRight),
} };

// Mittens from the rice's sloping sides and round feet under it, in the rice's tones. The
// left side runs out 0.45 px for every px down (x 114 at y 372).
inline constexpr LimbTones riceTones { .palm = 0xFFFFFFFF,
    .back = 0xFFF7F4EC,
    .shadow = 0xFF8A8278,
    .light = 0xFFFFFFFF,
    .line = 0xFF3A3430 };
inline constexpr HandSpec hands = sideHand({ 128, 372 }, 14, 0.42, middle, 76, 7, riceTones, 0.45);
inline constexpr HandSpec feet = underFoot({ 200, 450 }, middle, 60, 7, riceTones);

}

}
