/*
 * Checks the last battery reading, which is kept in static state, and the flagging derived from
 * it. Both tests reset that state at their end, so a low level does not leak into the next one.
 */
#include "pet/ambient/power.h"

#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

TEST(Power, FlaggingRisesBelowOneFifth)
{
    struct Case {
        double level;
        bool charging;
        double expected;
    };
    // Under .2 the result is the missing share of that fifth: .1 gives (.2 - .1) / .2 = .5.
    // Charging gives 0, and a negative level counts as 0.
    const Case cases[] = {
        { .1, false, .5 },
        { .25, false, 0 },
        { .2, false, 0 },
        { .05, true, 0 },
        { 0, false, 1 },
        { -.5, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << (c.charging ? " charging" : ""));
        Power::record(c.level, c.charging);
        EXPECT_NEAR(Power::flagging(), c.expected, 1e-12);
    }
    Power::reset();
}

TEST(Power, StartsFullAndKeepsTheLastUsableReading)
{
    Power::reset();
    EXPECT_EQ(Power::level(), 1);
    EXPECT_FALSE(Power::isCharging());
    EXPECT_EQ(Power::flagging(), 0);

    Power::record(.1, false);
    // A NaN level discards the whole reading, so the charging flag that came with it is dropped
    // too.
    Power::record(std::numeric_limits<double>::quiet_NaN(), true);
    EXPECT_EQ(Power::level(), .1);
    EXPECT_FALSE(Power::isCharging());
    Power::reset();
}

}
}
