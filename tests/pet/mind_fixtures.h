#pragma once

#include "tests/support/fake_clock.h"

#include <cstdint>

namespace pemmo::test {

inline constexpr std::int64_t hourMs = 3'600'000;
inline constexpr std::int64_t dayMs = 86'400'000;
// Noon UTC of 14 November 2023 (a Tuesday): a local day well clear of the epoch.
inline constexpr std::int64_t baseMs = 1'699'963'200'000;

}
