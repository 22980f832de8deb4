#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// The part of the owner's day, read against their bed and wake times.
enum class TimeOfDay24 : std::uint8_t { dawn, morning, afternoon, evening, night, deepNight };

template<>
struct EnumNaming<TimeOfDay24> {
    static constexpr std::string_view typeName = "TimeOfDay24";
    static constexpr std::array<std::string_view, 6> names {
        "dawn", "morning", "afternoon", "evening", "night", "deepNight",
    };
};

// The time of day at `minute`, with the owner's `bedMinute` and `wakeMinute`; all in
// minutes after midnight (any integer: each is taken modulo a day). Bed times are
// held between 21:00 and 03:00 and wake times between 04:30 and 11:00.
TimeOfDay24 timeOfDayAt(int minute, int bedMinute, int wakeMinute);

}
