#pragma once

#include "pet/style/pictures/picture_rows.h"

namespace pemmo {

// The toast: a slice of bread with a crust, golden with a pat of butter, or painted with
// a smear of jam.
namespace toast {

inline constexpr double middle = 260;
inline constexpr TextureSpec golden
    = crowned(facePicture("assets/textures/toast.png", 520, 540, middle, 310), { middle, 128 });
inline constexpr TextureSpec painted
    = crowned(facePicture("assets/textures/parts/toast2_body.png", 520, 540, middle, 310), { middle, 128 });

}

}
