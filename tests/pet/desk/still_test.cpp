#include "pet/desk/still.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Still, FirstCallRepaintsThenOnlyOnceASecondWhenNothingChanges)
{
    Still still(4);
    EXPECT_TRUE(still.worth(7, 0.0, nan, nan));
    // Steps exact in binary, so the second is reached exactly.
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(still.worth(7, 0.125, nan, nan)) << i;
    EXPECT_TRUE(still.worth(7, 0.125, nan, nan));
    EXPECT_EQ(still.elapsed(), 0.0);
    EXPECT_FALSE(still.worth(7, 0.5, nan, nan));
    EXPECT_TRUE(still.worth(7, 0.5, nan, nan));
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
        ASSERT_TRUE(still.worth(1, 0.0, 0.0, 0.0));
        still.now()[2] = c.change;
        EXPECT_EQ(still.worth(1, 0.01, 0.0, 0.0), c.due) << c.scale << " " << c.change;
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
    ASSERT_TRUE(still.worth(0, 0.0, 0.0, 0.0));
    still.now()[0] = 0.15;
    still.now()[2] = 0.25;
    EXPECT_TRUE(still.worth(0, 0.01, 0.0, 0.0));
    still.now()[1] = 0.15;
    EXPECT_FALSE(still.worth(0, 0.01, 0.0, 0.0));
}

TEST(Still, MovesBeyondHalfAPointAndKeyChangesRepaint)
{
    struct Case {
        std::uint64_t key;
        double x;
        double y;
        bool due;
    };
    const Case cases[] = {
        { 5, 100.0, 50.0, false },
        { 5, 100.5, 50.0, false },
        { 5, 99.5, 49.5, false },
        { 5, 100.51, 50.0, true },
        { 5, 100.0, 49.49, true },
        { 6, 100.0, 50.0, true },
        { 5, nan, 50.0, false },
        { 5, std::numeric_limits<double>::infinity(), 50.0, true },
    };
    for (const Case& c : cases) {
        Still still(2);
        ASSERT_TRUE(still.worth(5, 0.0, 100.0, 50.0));
        EXPECT_EQ(still.worth(c.key, 0.02, c.x, c.y), c.due) << c.key << " " << c.x << " " << c.y;
    }
}

TEST(Still, BadTimeAndValuesNeitherStallNorRepaintForever)
{
    Still still(2);
    ASSERT_TRUE(still.worth(0, 0.0, 0.0, 0.0));
    EXPECT_FALSE(still.worth(0, nan, 0.0, 0.0));
    EXPECT_FALSE(still.worth(0, -5.0, 0.0, 0.0));
    EXPECT_EQ(still.elapsed(), 0.0);
    still.now()[0] = nan;
    EXPECT_FALSE(still.worth(0, 0.5, 0.0, 0.0));
    EXPECT_TRUE(still.worth(0, 0.5, 0.0, 0.0));
    still.setScale(nan);
    EXPECT_EQ(still.scale(), 1.0);
}

}
}
