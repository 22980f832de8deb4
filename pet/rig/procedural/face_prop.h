/*
 * Numbers the pet's props and gives each number a name of the same spelling, so that an index and
 * its text can be matched through EnumNaming.
 */
#pragma once

#include "pet/enum_names.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pemmo {

// The props a pet can wear or keep beside it; a wardrobe stores the index.
enum class FaceProp : std::uint8_t {
    none,
    partyHat,
    crown,
    shades,
    blower,
    bow,
    sprig,
    heart,
    moon,
    star,
    toy,
    pennant,
    pebble,
    headset,
    snotBubble,
    snotPop,
    diya,
    pumpkin,
    santaHat,
};

// One more than santaHat's value of 18; it has to grow with the enum.
inline constexpr int facePropCount = 19;

// Names are found by position, so they must stay in the enumerators' order; a missing one would
// leave an empty name at the end.
template<>
struct EnumNaming<FaceProp> {
    static constexpr std::string_view typeName = "FaceProp";
    static constexpr std::array<std::string_view, facePropCount> names {
        "none", "partyHat", "crown", "shades", "blower", "bow", "sprig", "heart", "moon", "star",
        "toy", "pennant", "pebble", "headset", "snotBubble", "snotPop", "diya", "pumpkin", "santaHat",
    };
};

}
