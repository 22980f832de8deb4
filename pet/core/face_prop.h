#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

inline constexpr int facePropCount = 19;

// Where on the pet a prop sits. Two props of one anchor would cover each other; crown
// props need a head top to sit on, and ground props stand beside the body.
enum class PropAnchor : std::uint8_t { none, crown, eyes, mouth, neck, ground };

// The anchor of each prop, by index.
inline constexpr std::array<PropAnchor, facePropCount> propAnchors {
    PropAnchor::none, // none
    PropAnchor::crown, // partyHat
    PropAnchor::crown, // crown
    PropAnchor::eyes, // shades
    PropAnchor::mouth, // blower
    PropAnchor::neck, // bow
    PropAnchor::ground, // sprig
    PropAnchor::ground, // heart
    PropAnchor::ground, // moon
    PropAnchor::ground, // star
    PropAnchor::ground, // toy
    PropAnchor::ground, // pennant
    PropAnchor::ground, // pebble
    PropAnchor::crown, // headset: its band rests on the head top
    PropAnchor::mouth, // snotBubble
    PropAnchor::mouth, // snotPop
    PropAnchor::ground, // diya
    PropAnchor::ground, // pumpkin
    PropAnchor::crown, // santaHat
};

[[nodiscard]] constexpr PropAnchor propAnchor(FaceProp prop)
{
    const auto index = static_cast<std::size_t>(prop);
    return index < propAnchors.size() ? propAnchors[index] : PropAnchor::none;
}

// The prop at a wardrobe index; none for an index that names no prop.
[[nodiscard]] constexpr std::optional<FaceProp> facePropAt(long long index)
{
    if (index < 0 || index >= facePropCount)
        return std::nullopt;
    return static_cast<FaceProp>(index);
}

template<>
struct EnumNaming<FaceProp> {
    static constexpr std::string_view typeName = "FaceProp";
    static constexpr std::array<std::string_view, facePropCount> names {
        "none", "partyHat", "crown", "shades", "blower", "bow", "sprig", "heart", "moon", "star",
        "toy", "pennant", "pebble", "headset", "snotBubble", "snotPop", "diya", "pumpkin", "santaHat",
    };
};

}
