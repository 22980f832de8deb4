#pragma once

#include "pet/core/eye_gesture.h"

#include <cstdint>
#include <optional>

namespace pemmo {

class Random;

// The peekaboo game: rounds of hiding behind the hands and showing again, a peek or two
// for a pet that has played it often, and a happy face at the end.
class Peekaboo {
public:
    static constexpr std::int64_t hideBeatMs = 1500;
    static constexpr std::int64_t peekBeatMs = 1300;
    static constexpr std::int64_t revealBeatMs = 1100;

    // What one beat of the game brings.
    struct Beat {
        std::optional<EyeGesture> gesture;
        bool ended = false; // the last round is over
    };

    // Starts a game for a pet of this skill (growth level 0..); the pet hides.
    EyeGesture start(int level, std::int64_t nowMs);
    // A tap: a hidden pet shows itself, giggling; nothing while it shows.
    std::optional<EyeGesture> tapped(std::int64_t nowMs);
    // One frame of a running game; idle: no gesture plays. Rolls for a peek.
    Beat step(std::int64_t nowMs, bool idle, Random& random);

    [[nodiscard]] bool isRunning() const { return m_rounds > 0; }
    // Rounds left to play; a game runs while at least one is.
    [[nodiscard]] int rounds() const { return m_rounds; }
    [[nodiscard]] bool isHidden() const { return m_hidden; }
    [[nodiscard]] int peeksLeft() const { return m_peeks; }

private:
    EyeGesture reveal(std::int64_t nowMs, bool tapped);
    EyeGesture hide(std::int64_t nowMs);

    int m_rounds = 0;
    std::int64_t m_nextMs = 0;
    bool m_hidden = false;
    int m_level = 0;
    int m_peeks = 0;
};

}
