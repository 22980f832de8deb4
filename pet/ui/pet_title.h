#pragma once

#include "pet/style/eye_style.h"

#include <string>

namespace pemmo {

// The name a panel shows for a pet: the name the user gave it, else the style's label,
// or for the user's own shape the open shape document's name.
[[nodiscard]] std::string shownPetName(EyeStyle style);

}
