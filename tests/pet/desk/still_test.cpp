#include "pet/desk/still.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pemmo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Still, FirstCallRepaintsThenNeverWhileNothingChanges)
{
    Still still(4);
    EXPECT_TRUE(still.worth(7, 0.0));
    for (int i = 1; i < 600; ++i)
        ASSERT_FALSE(still.worth(7, 0.125)) << i;
    EXPECT_EQ(still.elapsed(), 599 * 0.125);
    EXPECT_EQ(still.dueInS(2.0), 2.0) << "nothing moves, so nothing is due";
}

TEST(Still, TellsWhenAMovingValueWillPassItsLimit)
{
    struct Case {
        // The value over the frames after the shown 0, a tenth of a second apart.
        std::vector<double> track;
        double limit;
        double dueS;
    };
    const Case cases[] = {
        // Steady at 1 a second: .2 now, the limit of .5 in .3 s.
        { { 0.1, 0.2 }, 0.5, 0.3 },
        { { -0.1, -0.2 }, 0.5, 0.3 },
        // Steadily back toward what was shown, and on past it to the limit on the far side.
        { { 0.2, 0.15, 0.1 }, 0.25, 0.7 },
        // Speeding up from 1 to 2 a second, 10 a second squared: .3 + 2t + 5t² reaches 1.
        { { 0.1, 0.3 }, 1.0, (-2 + std::sqrt(4 + 20 * 0.7)) / 10 },
        // Slowing down from 2 to 1 a second stops short of the limit, swings back and
        // passes it on the far side: .3 + t - 5t² reaches -1.
        { { 0.2, 0.3 }, 1.0, (1 + std::sqrt(27.0)) / 10 },
    };
    for (const Case& c : cases) {
        Still still(1);
        still.limit([&](std::size_t) { return c.limit; });
        ASSERT_TRUE(still.worth(0, 0.0));
        for (const double v : c.track) {
            still.now()[0] = v;
            ASSERT_FALSE(still.worth(0, 0.1));
        }
        EXPECT_NEAR(still.dueInS(10.0), c.dueS, 1e-9) << c.track.back() << " " << c.limit;
    }
}

TEST(Still, AValueMustMoveBeyondItsScaledLimit)
{
    struct Case {
        double scale;
        double change;
        bool due;
    };
    // Thresholds of .25 and 1.5 x .25 are exact in binary, so "exactly the limit" is exact.
    const Case cases[] = {
        { 1.0, 0.25, false },
        { 1.0, 0.2500001, true },
        { 1.0, -0.2500001, true },
        { 1.5, 0.25, false },
        { 1.5, 0.375, false },
        { 1.5, 0.3750001, true },
    };
    for (const Case& c : cases) {
        Still still(3);
        still.limit([](std::size_t) { return 0.25; });
        still.setScale(c.scale);
        ASSERT_TRUE(still.worth(1, 0.0));
        still.now()[2] = c.change;
        EXPECT_EQ(still.worth(1, 0.01), c.due) << c.scale << " " << c.change;
        EXPECT_EQ(still.shown()[2], c.due ? c.change : 0.0);
    }
}

TEST(Still, LimitsAreSetPerIndex)
{
    Still still(3);
    EXPECT_EQ(still.limits()[1], Still::defaultLimit);
    still.limit([](std::size_t i) { return 0.1 * double(i + 1); });
    EXPECT_DOUBLE_EQ(still.limits()[0], 0.1);
    EXPECT_DOUBLE_EQ(still.limits()[2], 0.3);
    ASSERT_TRUE(still.worth(0, 0.0));
    still.now()[0] = 0.15;
    still.now()[2] = 0.25;
    EXPECT_TRUE(still.worth(0, 0.01));
    still.now()[1] = 0.15;
    EXPECT_FALSE(still.worth(0, 0.01));
}

TEST(Still, AKeyChangeRepaints)
{
    Still still(2);
    ASSERT_TRUE(still.worth(5, 0.0));
    EXPECT_FALSE(still.worth(5, 0.02));
    EXPECT_TRUE(still.worth(6, 0.02));
    EXPECT_FALSE(still.worth(6, 0.02));
}

TEST(Still, BadTimeAndValuesNeitherStallNorRepaintForever)
{
    Still still(2);
    ASSERT_TRUE(still.worth(0, 0.0));
    EXPECT_FALSE(still.worth(0, nan));
    EXPECT_FALSE(still.worth(0, -5.0));
    EXPECT_EQ(still.elapsed(), 0.0);
    still.now()[0] = nan;
    EXPECT_FALSE(still.worth(0, 0.5));
    EXPECT_FALSE(still.worth(0, 0.5));
    const double due = still.dueInS(1.0);
    EXPECT_TRUE(due >= 0 && due <= 1.0) << due;
    still.limit(1, std::numeric_limits<double>::infinity());
    still.now()[1] = 1e9;
    EXPECT_FALSE(still.worth(0, 0.5)) << "a value weighed at no limit never repaints";
    still.setScale(nan);
    EXPECT_EQ(still.scale(), 1.0);
}


// A look ahead finds the first time something moved beyond its limit to within its narrowing,
// and never looks more often than it may: once its looks are spent, or for a search that
// would not move on, it takes the last time seen unchanged.
TEST(Still, ALookAheadFindsTheFirstChangeWithinItsLooks)
{
    struct Case {
        const char* name;
        double changeS;
        AheadSearch search;
        double expectS;
        double within;
    };
    const Case cases[] = {
        { "found and narrowed", 0.73, {}, 0.73, 0.1 / 16 },
        { "already beyond", 0.0, {}, 0.2, 0 },
        { "nothing changes", 100.0, {}, 10.0, 0 },
        { "looks spent", 100.0, { .shortest = 0.05, .share = 0.5, .halvings = 2, .looks = 3 }, 0.45, 1e-9 },
        { "steps of nothing", 100.0, { .shortest = 0, .share = 0, .halvings = 2, .looks = 1000 }, 0.2, 0 },
        { "no looks", 0.5, { .looks = 0 }, 0.2, 0 },
    };
    for (const Case& c : cases) {
        int looks = 0;
        const double due = firstAheadS(
            [&](double laterS) {
                ++looks;
                return laterS >= c.changeS;
            },
            0.2, 10.0, c.search);
        EXPECT_NEAR(due, c.expectS, c.within) << c.name;
        EXPECT_LE(looks, std::max(c.search.looks, 1)) << c.name;
    }
}

}
}
