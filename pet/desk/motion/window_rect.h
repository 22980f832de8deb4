#pragma once

#include "pet/host_link/host_protocol.h"

#include <optional>

namespace pemmo {

namespace window_rect {

// Edges closer than this count as the same edge.
inline constexpr double edgeTolerance = 0.01;
// A current window this many times the wanted area is too large to keep.
inline constexpr double maxAreaFactor = 3.0;
// How far a same-sized request is nudged so the host's answer can be told apart.
inline constexpr double sizeNudge = 2.0;

// The window rectangle to ask the host for, so that `want` (grown by `margin`, within
// `bounds`, snapped outwards to whole points) is covered; none while `current` still
// covers it. A request always differs in size from `current` by at least a point, so the
// view can tell from its own size whether the host has applied it.
[[nodiscard]] std::optional<DeskRect> placeWindow(const std::optional<DeskRect>& current, const DeskRect& want,
    const DeskRect& bounds, double margin);

}

}
