#include "pet/gestures/rarity.h"

namespace pemmo {
namespace {

// Rare routines stay rare: at most one every three days.
constexpr std::int64_t rareSpacingMs = 72LL * 60 * 60 * 1000;
// Only a calm pet, low on spark, falls into one.
constexpr double sparkBelow = 0.3;

}

bool rarityAllowed(std::optional<std::int64_t> lastRareAtMs, double spark, std::int64_t nowMs)
{
    if (nowMs == 0)
        return false;
    // A time after nowMs (the clock was set back) also counts as too recent.
    if (lastRareAtMs && nowMs - *lastRareAtMs < rareSpacingMs)
        return false;
    return spark < sparkBelow;
}

}
