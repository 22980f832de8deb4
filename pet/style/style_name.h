#pragma once

#include "pet/style/eye_style.h"

#include <string>
#include <string_view>

namespace pemmo {

// How every screen, menu and message names a pet.
namespace stylename {

// The style's label; for the user's own shape, the trimmed name of the open shape
// document (`customShapeName`, "" when none is open), or "Yours".
std::string displayLabel(EyeStyle style, std::string_view customShapeName = {});

}

}
