#pragma once

#include <cstdint>
#include <optional>

namespace pemmo {

// Whether a rare routine may play at nowMs, for a temper whose last rare routine
// played at `lastRareAtMs` (nothing when it never did) and whose spark is `spark`.
// A face without a mind (nowMs 0) never plays one.
bool rarityAllowed(std::optional<std::int64_t> lastRareAtMs, double spark, std::int64_t nowMs);

}
