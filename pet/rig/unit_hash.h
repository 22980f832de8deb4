#pragma once

#include <cstdint>

namespace pemmo {

// The rig's fixed hash of an index to [0, 1): marks placed by it stay put from frame to
// frame, so patterns never flicker. Two rounds of the classic LCG step (multiplier
// 1103515245, increment 12345) kept to 31 bits, the second after an xor-shift by 13.
constexpr double unitHash(std::int64_t n)
{
    constexpr std::uint64_t mask = 0x7FFFFFFF;
    std::uint64_t x = (static_cast<std::uint64_t>(n) * 1103515245u + 12345u) & mask;
    x = (((x ^ (x >> 13)) * 1103515245u) + 12345u) & mask;
    return static_cast<double>(x % 100000u) / 100000.0;
}

// unitHash spread to [-1, 1).
constexpr double signedHash(std::int64_t n)
{
    return 2.0 * unitHash(n) - 1.0;
}

}
