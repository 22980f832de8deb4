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
    = crowned(facePicture("assets/textures/onigiri.png", 520, 560, middle, 340, mouthDrop), crown);
inline constexpr TextureSpec bare
    = crowned(facePicture("assets/textures/parts/onigiri2_body.png", 520, 560, middle, 340, mouthDrop), crown);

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

}

}
