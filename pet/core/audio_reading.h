#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// The owner's choice of how to read what plays: as the host reports it, or always
// as music or always as speech.
enum class AudioReading : std::uint8_t { automatic, music, spoken };

template<>
struct EnumNaming<AudioReading> {
    static constexpr std::string_view typeName = "AudioReading";
    // `automatic` is spelled "auto" wherever it is written: that word is reserved here.
    static constexpr std::array<std::string_view, 3> names { "auto", "music", "spoken" };
};

}
