#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// What is drawn around the pet: sleep, sounds or the weather.
enum class AmbientEffect : std::uint8_t {
    none,
    zzz,
    notes,
    spoken,
    rain,
    snow,
    storm,
    fog,
    clouds,
    sunshine,
    stars,
};

template<>
struct EnumNaming<AmbientEffect> {
    static constexpr std::string_view typeName = "AmbientEffect";
    static constexpr std::array<std::string_view, 11> names {
        "none", "zzz", "notes", "spoken", "rain", "snow",
        "storm", "fog", "clouds", "sunshine", "stars",
    };
};

// Whether the effect shows the sky rather than the pet's sleep or what it hears.
constexpr bool isWeather(AmbientEffect effect)
{
    switch (effect) {
    case AmbientEffect::rain:
    case AmbientEffect::snow:
    case AmbientEffect::storm:
    case AmbientEffect::fog:
    case AmbientEffect::sunshine:
    case AmbientEffect::stars:
    case AmbientEffect::clouds:
        return true;
    case AmbientEffect::none:
    case AmbientEffect::zzz:
    case AmbientEffect::notes:
    case AmbientEffect::spoken:
        return false;
    }
    return false;
}

}
