#pragma once

#include "pet/core/face_prop.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pemmo {

struct Temper;

// Small treasures the pet earns by living with the user; the index is the bit in
// the temper's keepsakes.
enum class Keepsake : std::uint8_t { sprig, heart, moon, star, streak, habit, walk };

inline constexpr int keepsakeCount = 7;

template<>
struct EnumNaming<Keepsake> {
    static constexpr std::string_view typeName = "Keepsake";
    static constexpr std::array<std::string_view, keepsakeCount> names {
        "sprig", "heart", "moon", "star", "streak", "habit", "walk",
    };
};

namespace keepsake {

// The prop that draws a keepsake.
FaceProp propOf(Keepsake keepsake);
// The keepsakes the temper qualifies for at ms, those already earned included.
std::int64_t keepsakesEarned(const Temper& temper, std::int64_t ms);
// The earned keepsake of that name; none for an empty or unknown name or one not
// earned.
std::optional<Keepsake> wornKeepsake(const Temper& temper, std::string_view name);
// How much of a worn keepsake shows at ms (0..1): in about half of all 35-minute
// slots, one 3-to-5-minute window with 20-second fades, the same on every run.
double keptAmount(std::int64_t ms, std::int64_t seed);
// h = h * 31 + code over the UTF-16 code units, modulo 2^32, read as signed.
std::int32_t stableHash(std::string_view text);

}

}
