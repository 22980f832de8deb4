/*
 * Follows a run of taps from greeting to being fed up, and chooses how the pet reacts. A tap
 * updates the count and maps it to a stage through the patience; the ending is drawn separately
 * from mood numbers and a random value. The double-tap test keeps its own two times, apart from
 * the streak's.
 */
#include "pet/mind/tap_streak.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr std::int64_t restartGapMs = 9'999; // a longer pause starts over
constexpr std::int64_t keepGapMs = 2'500; // a longer pause halves the count
constexpr std::int64_t pairGapMs = 349;
constexpr std::int64_t pairCalmMs = 1'201;

}

TapResult TapStreak::tap(std::int64_t ms, int patience, int minimum)
{
    const std::int64_t gap = ms - lastTap;
    if (gap > keepGapMs) {
        // After a pause of 3 s a count of 7 becomes 3, and this tap makes it 4.
        count = gap > restartGapMs ? 0 : count / 2;
        // The ending is kept while the halved count still means done: with patience 5, 20 taps
        // halve to 10, above the limit of 8.
        if (count < std::max(2, patience + 3)) {
            ending.reset();
            gamePlayed = false;
        }
    }
    // A streak at 0 taps has no stage, so its first tap always changes it.
    const bool hadStage = count != 0;
    const TapStage before = tapstreak::stageOf(count, patience);
    count = std::max(count + 1, minimum);
    lastTap = ms;
    const TapStage stage = tapstreak::stageOf(count, patience);
    return { stage, !hadStage || before != stage };
}

bool TapStreak::pairAt(std::int64_t ms)
{
    // The calm before the first tap keeps a third quick tap from pairing again: of taps at 5000,
    // 5200 and 5400, only the second can pair.
    const bool paired = ms - lastTapAt <= pairGapMs && lastTapAt - prevTapAt >= pairCalmMs;
    prevTapAt = lastTapAt;
    lastTapAt = ms;
    return paired;
}

std::optional<EyeGesture> TapStreak::pick(std::span<const EyeGesture> candidates, double r)
{
    if (candidates.empty())
        return std::nullopt;
    std::vector<EyeGesture> pool;
    for (const EyeGesture gesture : candidates) {
        if (std::find(recentPicks.begin(), recentPicks.end(), gesture) == recentPicks.end())
            pool.push_back(gesture);
    }
    if (pool.empty())
        pool.assign(candidates.begin(), candidates.end());
    const auto size = static_cast<double>(pool.size());
    // An r of exactly 1 would index one past the end, so the index is clamped.
    const auto index = static_cast<std::size_t>(clampTo(std::floor(finiteOr(r, 0.0) * size), 0.0, size - 1.0));
    const EyeGesture chosen = pool[index];
    recentPicks.push_back(chosen);
    if (recentPicks.size() > recentPickCount)
        recentPicks.erase(recentPicks.begin());
    return chosen;
}

namespace tapstreak {

int tapPatience(double hurt, double zest, double warmth)
{
    const double raw = roundHalfAway(3.0 * zest + 2.0 + 2.0 * warmth - 3.0 * hurt);
    return static_cast<int>(clampTo(finiteOr(raw, 3.0), 3.0, 8.0));
}

TapStage stageOf(int count, int patience)
{
    if (count <= 1)
        return TapStage::hello;
    if (count < patience)
        return TapStage::play;
    if (count < patience + 3)
        return TapStage::pestered;
    return TapStage::done;
}

TapEnding tapEnding(double hurt, double zest, double r, double warmth)
{
    // Game and grump take adjoining slices of 0..1 and tuning out gets the remainder. Hurt 0.5,
    // zest 1 and warmth 0.5 give 0.4 and 0.55, so an r of 0.96 tunes out.
    const double game = clampTo(0.6 * warmth * zest + 0.1, 0.0, 0.7);
    const double grump = clampTo(0.8 * hurt + 0.15, 0.0, 1.0 - game);
    if (r < game)
        return TapEnding::game;
    if (r < game + grump)
        return TapEnding::grump;
    return TapEnding::tuneOut;
}

}

}
