/*
 * Tests how repeated taps on a pet move from a greeting through play to pestering and an ending,
 * and how the reactions to them are picked. A streak object carries its count, ending and recent
 * picks from one call to the next, so the order of calls within a test matters. Patience and the
 * choice of ending are plain functions of numbers, probed close to their limits. Times and random
 * draws are passed in, so nothing here waits or varies.
 */
#include "pet/mind/tap_streak.h"

#include <gtest/gtest.h>

#include <array>

namespace pemmo {
namespace {

constexpr std::int64_t t0 = 1'000'000;

TEST(TapStreak, Patience)
{
    EXPECT_EQ(tapstreak::tapPatience(0.0, 1.4, 1.0), 8);
    EXPECT_EQ(tapstreak::tapPatience(1.0, 0.7, 0.0), 3);
    EXPECT_EQ(tapstreak::tapPatience(0.0, 1.0, 0.25), 6); // 5.5 rounds up
}

TEST(TapStreak, StagesOfAStreak)
{
    TapStreak streak;
    // The flag is true on the tap that enters a stage and false while the stage repeats, as on
    // taps 4 and 5.
    const std::array<TapResult, 6> expected { {
        { TapStage::hello, true },
        { TapStage::play, true },
        { TapStage::pestered, true },
        { TapStage::pestered, false },
        { TapStage::pestered, false },
        { TapStage::done, true },
    } };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(streak.tap(t0 + static_cast<std::int64_t>(i) * 2'400, 3, 0), expected[i]) << i;
}

TEST(TapStreak, PausesHalveOrRestart)
{
    TapStreak streak;
    for (int i = 0; i < 6; ++i)
        streak.tap(t0 + i * 1000, 3, 0);
    // Set by hand, so that the checks below show a halving pause clearing both.
    streak.ending = TapEnding::grump;
    streak.gamePlayed = true;
    streak.tap(t0 + 5000 + 3000, 3, 0); // 6 halved to 3, plus this tap
    EXPECT_EQ(streak.count, 4);
    EXPECT_FALSE(streak.ending);
    EXPECT_FALSE(streak.gamePlayed);
    // An 11,000 ms pause forgets the count of 4 instead of halving it.
    streak.tap(t0 + 8000 + 11'000, 3, 0);
    EXPECT_EQ(streak.count, 1);
    // An irritated pet is pestered from its first tap.
    TapStreak irritated;
    EXPECT_EQ(irritated.tap(t0, 4, 4), (TapResult { TapStage::pestered, true }));
}

TEST(TapStreak, DoubleTaps)
{
    TapStreak streak;
    EXPECT_FALSE(streak.pairAt(t0));
    EXPECT_TRUE(streak.pairAt(t0 + 300));
    // The tap at 300 was used up by its pair, so this one starts afresh although it is just as
    // quick.
    EXPECT_FALSE(streak.pairAt(t0 + 600));
    EXPECT_FALSE(streak.pairAt(t0 + 2000));
    EXPECT_FALSE(streak.pairAt(t0 + 3300)); // too slow after the last tap
    // A quick tap after a calm one pairs again.
    EXPECT_TRUE(streak.pairAt(t0 + 3600));
}

TEST(TapStreak, PicksAvoidTheLastThree)
{
    TapStreak streak;
    const std::array<EyeGesture, 4> candidates { EyeGesture::happy, EyeGesture::giggle, EyeGesture::wave, EyeGesture::nod };
    streak.recentPicks = { EyeGesture::happy, EyeGesture::giggle, EyeGesture::wave };
    for (const double r : { 0.0, 0.5, 0.99 }) {
        // A pick changes recentPicks, so each draw starts from its own copy.
        TapStreak copy = streak;
        EXPECT_EQ(copy.pick(candidates, r), EyeGesture::nod);
        EXPECT_EQ(copy.recentPicks, (std::vector<EyeGesture> { EyeGesture::giggle, EyeGesture::wave, EyeGesture::nod }));
    }
    EXPECT_EQ(streak.pick({}, 0.5), std::nullopt);
    const std::array<EyeGesture, 1> recentOnly { EyeGesture::happy };
    // With nothing but recent candidates, a repeat is better than no pick.
    EXPECT_EQ(streak.pick(recentOnly, 0.7), EyeGesture::happy);
    TapStreak fresh;
    // The highest draw must land on the last candidate, not one past it.
    EXPECT_EQ(fresh.pick(candidates, 1.0), EyeGesture::nod);
}

TEST(TapStreak, Endings)
{
    // The draw meets the game share first, then grump, and what is left tunes out; a draw equal to
    // a limit belongs to the next share.
    EXPECT_EQ(tapstreak::tapEnding(0.0, 1.0, 0.099, 0.0), TapEnding::game);
    EXPECT_EQ(tapstreak::tapEnding(0.0, 1.0, 0.1, 0.0), TapEnding::grump);
    // No warmth and full hurt: game 0.1, grump 0.9, never tuning out.
    EXPECT_EQ(tapstreak::tapEnding(1.0, 1.0, 0.999, 0.0), TapEnding::grump);
    EXPECT_EQ(tapstreak::tapEnding(0.0, 1.0, 0.26, 0.0), TapEnding::tuneOut);
    EXPECT_EQ(tapstreak::tapEnding(0.0, 2.0, 0.69, 1.0), TapEnding::game); // game capped at 0.7
    EXPECT_EQ(tapstreak::tapEnding(0.0, 2.0, 0.71, 1.0), TapEnding::grump);
}

}
}
