#pragma once

#include <cstdint>

namespace pemmo {

inline constexpr std::int64_t msPerDay = 86'400'000;

// The local day of a time: the milliseconds plus the local UTC offset in force at
// that instant, in whole days. Every per-day count, streak and budget of the mind
// uses it.
std::int64_t localDayOf(std::int64_t ms);

// The hour (0..23) of the local time at ms.
int localHourOf(std::int64_t ms);

}
