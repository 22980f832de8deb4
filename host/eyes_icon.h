#pragma once

#include <QIcon>

namespace pemmo {

// The status-bar item's picture until the pet sends its own face: a pair of eyes,
// drawn here.
[[nodiscard]] QIcon eyesIcon();

}
