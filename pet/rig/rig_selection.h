#pragma once

#include "pet/rig/rig.h"

namespace pemmo {

struct EyeStyleSpec;

namespace procedural {

// Whether a style needs a rig of its own: a texture, keyed eyes that its eye kind uses,
// limbs, ears, a tail, vector hands or feet, or the custom shape. Texture pieces alone do
// not count: they are drawn only over a texture.
[[nodiscard]] bool needsSpecialRig(const EyeStyleSpec& spec);

// The standard rig of the style's eye kind with the style's body, limbs and eyes put in.
// Builds a new rig on every call; `rigFor` keeps the one it builds.
[[nodiscard]] Rig buildSpecialRig(const EyeStyleSpec& spec);

// The rig that draws a style: the shared rig of its eye kind, or its own special rig,
// built on the first request and kept for the rest of the run. The same object comes back
// for the same spec on every call, so `spec` must outlive the run, as the style table's
// rows do.
[[nodiscard]] const Rig& rigFor(const EyeStyleSpec& spec);

}

}
