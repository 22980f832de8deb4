#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// What the pet asks for; the index is the motif id of the wish channel.
enum class Want : std::uint8_t { attention, play, rest, quiet };

inline constexpr int wantCount = 4;

template<>
struct EnumNaming<Want> {
    static constexpr std::string_view typeName = "Want";
    static constexpr std::array<std::string_view, wantCount> names { "attention", "play", "rest", "quiet" };
};

}
