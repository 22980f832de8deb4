#pragma once

#include <cstdint>

namespace pemmo {

// How far ahead of the clock a stamp may lie before it counts as made while the clock was
// wrong (an RTC battery, a clock set by hand, a restored virtual machine): computers'
// clocks differ by minutes, a dual-boot clock kept in local time by hours.
inline constexpr std::int64_t clockSlackMs = 24 * 60 * 60 * 1000;

// A stamp made while the clock was ahead, taken back to `nowMs`; whether it was one.
inline bool takeBack(std::int64_t& ms, std::int64_t nowMs)
{
    if (ms <= nowMs + clockSlackMs)
        return false;
    ms = nowMs;
    return true;
}

}
