#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The gems: a faceted teal cushion, and a painted rose-cut gem full of sparkles.
namespace gem {

inline constexpr double middle = 260;
inline constexpr TextureSpec faceted
    = crowned(facePicture("assets/textures/gem.png", 520, 520, middle, 280), { middle, 108 }, 200);
inline constexpr TextureSpec painted
    = crowned(facePicture("assets/textures/parts/gem2_body.png", 520, 520, middle, 280), { middle, 92 }, 213);

// Mittens grow from the gems' sides in their own tones: from the cushion's straight facet
// (x 59 from y 220 to 360), and from the rose cut's round side, whose left outline is the
// edge. Gems glide, so they have no feet.
inline constexpr std::array<QPointF, 7> paintedEdge { {
    { 55, 240 }, { 50, 260 }, { 46, 280 }, { 47, 300 }, { 51, 320 }, { 55, 340 }, { 59, 360 } } };
inline constexpr HandSpec facetedHands = sideHand({ 73, 300 }, 14, 0, middle, 80, 7,
    { .palm = 0xFF9AF0E4, .back = 0xFF36C8B8, .shadow = 0xFF0E6A62, .light = 0xFFFFFFFF, .line = 0xFF083838 });
inline constexpr HandSpec paintedHands = edgeHand({ 60, 300 }, paintedEdge, middle, 80, 7,
    { .palm = 0xFFF8A8CC, .back = 0xFFE8559E, .shadow = 0xFF8A1A50, .light = 0xFFFFFFFF, .line = 0xFF4A0A2E });

}

}
