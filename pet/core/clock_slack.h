#pragma once

#include <cstdint>

namespace pemmo {

// How far ahead of the clock a stamp may lie before it counts as made while the clock was
// wrong (an RTC battery, a clock set by hand, a restored virtual machine): computers'
// clocks differ by minutes, a dual-boot clock kept in local time by hours.
inline constexpr std::int64_t clockSlackMs = 24 * 60 * 60 * 1000;

}
