#pragma once

#include <cstdint>

namespace pemmo {

// The bursts of symbols around the face; the index is the motif id of the emote channel.
enum class Emote : std::uint8_t {
    none,
    hearts,
    sparkles,
    tear,
    sweat,
    zzz,
    note,
    lightning,
    spiral,
    question,
    exclaim,
    raindrops,
    snowflakes,
    sunbeam,
    fogbank,
    stars,
    confetti,
};

inline constexpr int emoteCount = 17;

}
