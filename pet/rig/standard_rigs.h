#pragma once

#include "pet/rig/rig.h"

namespace pemmo {

struct EyeStyleSpec;

// The three shared rigs, alike but for their eyes. In drawing order: the weather behind
// the pet, the body, free brows, blush, whiskers, the two eyes, the mouth, worn props,
// the weather in front, emotes, the wish bubble and the flash.
[[nodiscard]] const Rig& beadRig();
[[nodiscard]] const Rig& flatRig();
[[nodiscard]] const Rig& layeredRig();

// The shared rig of a style's eye kind; keyed eyes fall back to the layered rig.
[[nodiscard]] const Rig& standardRigFor(const EyeStyleSpec& spec);

}
