#pragma once

#include <cstdint>
#include <string_view>

namespace pemmo {

// 32-bit FNV-1a (Fowler, Noll and Vo) over the bytes of a text: the per-pet
// variation of sounds and voices comes from it without any stored state.
constexpr std::uint32_t fnv1a32(std::string_view text)
{
    std::uint32_t h = 2'166'136'261u;
    for (const char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16'777'619u;
    }
    return h;
}

}
