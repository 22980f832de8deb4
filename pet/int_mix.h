#pragma once

#include <cstdint>
#include <string_view>

namespace pemmo {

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

}
