#pragma once

#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace pemmo {

// How the face feels; decides lids, blinks, eye reach and the rest mouth.
// The order is shared with the pet's mind, which takes a base excitement by index.
enum class EyeMood : std::uint8_t {
    asleep,
    groggy,
    alert,
    relaxed,
    excited,
    squinting,
    cold,
    gloomy,
    spooked,
    dreamy,
};

inline constexpr int eyeMoodCount = 10;

template<>
struct EnumNaming<EyeMood> {
    static constexpr std::string_view typeName = "EyeMood";
    static constexpr std::array<std::string_view, eyeMoodCount> names {
        "asleep", "groggy", "alert", "relaxed", "excited",
        "squinting", "cold", "gloomy", "spooked", "dreamy",
    };
};

// A set of moods, small enough to live in constant tables.
class MoodSet {
public:
    constexpr MoodSet() = default;
    constexpr MoodSet(std::initializer_list<EyeMood> moods)
    {
        for (const EyeMood mood : moods)
            m_bits = static_cast<std::uint16_t>(m_bits | bit(mood));
    }

    constexpr bool contains(EyeMood mood) const { return (m_bits & bit(mood)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr int size() const
    {
        int count = 0;
        for (std::uint16_t bits = m_bits; bits != 0; bits = static_cast<std::uint16_t>(bits & (bits - 1)))
            ++count;
        return count;
    }

    constexpr bool operator==(const MoodSet&) const = default;

private:
    static constexpr std::uint16_t bit(EyeMood mood)
    {
        const auto index = static_cast<unsigned>(mood);
        return index < eyeMoodCount ? static_cast<std::uint16_t>(1u << index) : 0;
    }

    std::uint16_t m_bits = 0;
};

}
