#pragma once

#include <cstdint>
#include <string_view>

namespace pemmo {

// The 31-bit hash of an id that gives a pet its variation without stored state:
// h = (h * 31 + c) mod 2^31 over the UTF-16 code units of the text.
std::uint32_t idHash31(std::string_view utf8);

// One step of the 31-bit linear congruential sequence seeded from that hash.
constexpr std::uint32_t nextLcg31(std::uint32_t s)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 1'103'515'245ull + 12'345ull) % 2'147'483'648ull);
}

}
