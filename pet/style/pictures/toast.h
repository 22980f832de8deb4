#pragma once

#include "pet/style/pictures/picture_rows.h"

namespace pemmo {

// The toast: a slice of bread with a crust, golden with a pat of butter, or painted with
// a smear of jam.
namespace toast {

inline constexpr double middle = 260;
inline constexpr TextureSpec golden
    = crowned(facePicture("assets/textures/toast.png", 520, 540, middle, 310), { middle, 128 }, 175);
inline constexpr TextureSpec painted
    = crowned(facePicture("assets/textures/parts/toast2_body.png", 520, 540, middle, 310), { middle, 128 }, 175);

// Mittens from the crust's straight sides and round feet under it, in the bread's tones.
inline constexpr LimbTones goldenTones { .palm = 0xFFF8DCA0,
    .back = 0xFFF0BE6A,
    .shadow = 0xFF9A5A22,
    .light = 0xFFFFF6E0,
    .line = 0xFF3E1E0A };
inline constexpr LimbTones paintedTones { .palm = 0xFFFFF2D8,
    .back = 0xFFF6E2B8,
    .shadow = 0xFF9A6A34,
    .light = 0xFFFFFCF0,
    .line = 0xFF3E1E0A };
// The crust's outer edge is at x 85 from y 240 to 460.
inline constexpr QPointF handRoot { 99, 392 };
inline constexpr QPointF footRoot { 196, 470 };
inline constexpr HandSpec goldenHands = sideHand(handRoot, 14, 0, middle, 84, 7, goldenTones);
inline constexpr HandSpec goldenFeet = underFoot(footRoot, middle, 64, 7, goldenTones);
inline constexpr HandSpec paintedHands = sideHand(handRoot, 14, 0, middle, 84, 7, paintedTones);
inline constexpr HandSpec paintedFeet = underFoot(footRoot, middle, 64, 7, paintedTones);

}

}
