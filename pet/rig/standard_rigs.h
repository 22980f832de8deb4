#pragma once

#include "pet/rig/rig.h"

namespace pemmo {

struct EyeStyleSpec;

// The three shared rigs, alike but for their eyes: a body, free brows, blush, whiskers,
// the two eyes and the mouth, in drawing order. Slots whose renderers are not part of
// this build yet (eyes of the bead and flat kinds, weather, props, emotes, wishes and the
// flash) are left out, so each rig paints what exists.
[[nodiscard]] const Rig& beadRig();
[[nodiscard]] const Rig& flatRig();
[[nodiscard]] const Rig& layeredRig();

// The shared rig of a style's eye kind; keyed eyes fall back to the layered rig.
[[nodiscard]] const Rig& standardRigFor(const EyeStyleSpec& spec);

}
