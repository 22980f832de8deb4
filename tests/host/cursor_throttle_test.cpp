#include "host/cursor_throttle.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The pet's hot rectangle, centred at (50, 50).
const QRectF hot(0, 0, 100, 100);

TEST(CursorThrottle, AMovingCursorIsToldLessOftenFarFromThePet)
{
    struct Case {
        const char* name;
        double distance;
        int reports;
    };
    // Ten seconds of a cursor moving on every 5 ms tick at that distance from the pet.
    const Case cases[] = {
        { "600 points away: one report every 2 s", 600, 5 },
        { "100 points away: one every 40 ms", 100, 250 },
        { "just within 500 points counts as near", 499.9, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorThrottle throttle;
        int reports = 0;
        for (std::int64_t ms = 0; ms < 10'000; ms += 5) {
            const double drift = static_cast<double>(ms) / 100'000;
            reports += throttle.admit(QPointF(50 + c.distance, 50 + drift), hot, ms);
        }
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(CursorThrottle, ARestingCursorIsToldOnce)
{
    CursorThrottle throttle;
    EXPECT_TRUE(throttle.admit({ 60, 60 }, hot, 0));
    for (std::int64_t ms = 40; ms < 5000; ms += 40)
        ASSERT_FALSE(throttle.admit({ 60, 60 }, hot, ms)) << ms;
    EXPECT_TRUE(throttle.admit({ 61, 60 }, hot, 5000));

    // A move that came too soon is told once the wait is over, even if the cursor stopped there.
    CursorThrottle paced;
    EXPECT_TRUE(paced.admit({ 10, 10 }, hot, 0));
    EXPECT_FALSE(paced.admit({ 20, 20 }, hot, 10));
    EXPECT_TRUE(paced.admit({ 20, 20 }, hot, 40));
}

TEST(CursorThrottle, WithoutAPetTheCursorCountsAsNear)
{
    CursorThrottle throttle;
    EXPECT_TRUE(throttle.admit({ 5000, 5000 }, {}, 0));
    EXPECT_TRUE(throttle.admit({ 5001, 5000 }, {}, 40));
}

}
}
