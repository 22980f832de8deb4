#pragma once

#include "pet/core/eye_gesture.h"

#include <string>
#include <string_view>

namespace pemmo::notes {

// The emoji line the pet shows for a note: "🎁 " and the find's emoji for a gift.
[[nodiscard]] std::string says(std::string_view kind, std::string_view find);
// The gesture the pet answers a note with; teases pick one of three by x in [0, 1).
[[nodiscard]] EyeGesture answer(std::string_view kind, double x);

}
