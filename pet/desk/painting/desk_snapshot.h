#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

class EyeDrive;
struct EyeConfig;

namespace desk_snapshot {

// The share of a picture's side the pet's square takes: small enough that a body with
// its limbs, which reach beyond the square, fits; a heart's arm held out sideways half-way
// through a raise reaches 0.9 squares from the middle.
inline constexpr double squareShare = 0.52;

// Whether a picture shows the pet as drawn, or is only measured: a part that can tell where
// it inks (a custom pet's outlines) is then a box over its ink.
enum class Drawn : std::uint8_t { shown, measured };

// The pet as the desk draws it, on a transparent square picture of `pixels`, its square
// (of `squareShare` of the picture unless given) centred.
[[nodiscard]] QImage picture(const EyeConfig& config, const EyeDrive& drive, int pixels, double side = 0,
    Drawn drawn = Drawn::shown);

// The poses a pet is looked at in: at rest, blinking (half shut), shut, looking left and
// right, squinting, smiling, and waving (arms up, a leg, the ears, the tail and the
// whiskers moved, a grin).
inline constexpr std::array<std::string_view, 8> poseNames { "rest", "blink", "shut", "left", "right", "squint",
    "smile", "wave" };
// Sets the live pose of the drive to the named one over what it holds (a neutral drive
// for the pose alone); false, and nothing set, for a name not known.
bool applyPose(EyeDrive& drive, std::string_view name);

}

}
