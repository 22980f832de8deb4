#pragma once

#include <QImage>

namespace pemmo {

class EyeDrive;
struct EyeConfig;

namespace desk_snapshot {

// The share of a picture's side the pet's square takes: small enough that a body with
// its limbs, which reach beyond the square, fits; a heart's arm held out sideways half-way
// through a raise reaches 0.9 squares from the middle.
inline constexpr double squareShare = 0.52;

// The pet as the desk draws it, on a transparent square picture of `pixels`, its square
// (of `squareShare` of the picture unless given) centred.
[[nodiscard]] QImage picture(const EyeConfig& config, const EyeDrive& drive, int pixels, double side = 0);

}

}
