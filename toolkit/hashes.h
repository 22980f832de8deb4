#pragma once

#include <cstdint>
#include <string_view>

// The small hashes that give a pet its variation without stored state.
namespace pemmo {

// The 31-bit hash of an id that gives a pet its variation without stored state:
// h = (h * 31 + c) mod 2^31 over the UTF-16 code units of the text.
std::uint32_t idHash31(std::string_view utf8);

// One step of the 31-bit linear congruential sequence seeded from that hash.
constexpr std::uint32_t nextLcg31(std::uint32_t s)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 1'103'515'245ull + 12'345ull) % 2'147'483'648ull);
}

// The 32-bit integer mix (two multiply-xorshift rounds) that turns a slot number
// and a seed into an even spread of bits, all modulo 2^32.
constexpr std::uint32_t mix32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 73'244'475u;
    x ^= x >> 16;
    x *= 73'244'475u;
    x ^= x >> 16;
    return x;
}

// A mixed value as a fraction in [0, 1).
constexpr double mixFraction(std::uint32_t x)
{
    return static_cast<double>(mix32(x)) / 4'294'967'296.0;
}

// 32-bit FNV-1a with one step per UTF-16 code unit of a UTF-8 text.
std::uint32_t fnv1a32Utf16(std::string_view utf8);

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
