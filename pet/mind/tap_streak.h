#pragma once

#include "pet/core/eye_gesture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pemmo {

// Where a run of taps has got to: hello, play, pestering, and done with it.
enum class TapStage : std::uint8_t { hello, play, pestered, done };
// How the pet ends a streak it is done with.
enum class TapEnding : std::uint8_t { game, grump, tuneOut };

// The stage after a tap, and whether the tap moved the streak to it.
struct TapResult {
    TapStage stage = TapStage::hello;
    bool changed = false;

    bool operator==(const TapResult&) const = default;
};

// The run of taps on one face, its chosen ending, the double-tap test and the
// recent reaction gestures.
struct TapStreak {
    static constexpr std::int64_t longAgo = -100'000;
    static constexpr std::size_t recentPickCount = 3;

    int count = 0;
    std::int64_t lastTap = longAgo;
    std::optional<TapEnding> ending;
    bool gamePlayed = false;
    std::vector<EyeGesture> recentPicks; // the last three picks, oldest first
    std::int64_t lastTapAt = longAgo;
    std::int64_t prevTapAt = longAgo;

    bool operator==(const TapStreak&) const = default;

    // Counts a tap; `minimum` lifts the count at once (an irritated pet is pestered
    // from its first tap).
    TapResult tap(std::int64_t ms, int patience, int minimum);
    // Whether this tap completes a double tap.
    bool pairAt(std::int64_t ms);
    // A reaction gesture not among the last three picks where possible; r in 0..1.
    std::optional<EyeGesture> pick(std::span<const EyeGesture> candidates, double r);
};

namespace tapstreak {

// Taps before the pet feels pestered, 3..8.
int tapPatience(double hurt, double zest, double warmth);
// The stage of a count of taps with a patience.
TapStage stageOf(int count, int patience);
TapEnding tapEnding(double hurt, double zest, double r, double warmth);

}

}
