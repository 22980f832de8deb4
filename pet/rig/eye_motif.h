#pragma once

#include "pet/style/iris_outline.h"
#include "toolkit/argb.h"

#include <optional>

namespace pemmo {

class Pose;

// The figure a simple eye turns into while a motif shows: the eye motif wins when it is at
// least as strong as the iris motif. `amount` is 0 for the plain circle, else 0..1.
struct EyeMotifLook {
    IrisShape shape = IrisShape::circle;
    double amount = 0.0;

    bool operator==(const EyeMotifLook&) const = default;
};

[[nodiscard]] EyeMotifLook eyeMotifLook(const Pose& pose);

// The colour a heart or star eye is tinted towards; none for the other figures.
[[nodiscard]] std::optional<Argb> motifInk(IrisShape shape);

inline constexpr Argb heartInk = 0xFFE8496A;
inline constexpr Argb starInk = 0xFFFFC83D;

}
