#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// The weather at the owner's place. The value names are the text ids the weather
// cache stores, so they must stay as they are.
enum class WeatherCondition : std::uint8_t { unknown, clear, cloudy, fog, drizzle, rain, thunder, snow };

template<>
struct EnumNaming<WeatherCondition> {
    static constexpr std::string_view typeName = "WeatherCondition";
    static constexpr std::array<std::string_view, 8> names {
        "unknown", "clear", "cloudy", "fog", "drizzle", "rain", "thunder", "snow",
    };
};

// The condition with this text id; `unknown` when none has it.
constexpr WeatherCondition weatherConditionFromId(std::string_view id)
{
    return enumNamed<WeatherCondition>(id).value_or(WeatherCondition::unknown);
}

}
