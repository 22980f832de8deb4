/*
 * Checks how a pet greets someone who comes back. The choice rests on the length of the absence,
 * whether it is the first return of the day, the local hour, the pet's feelings and a roll passed
 * in by the caller, so the same arguments can be tested for an exact result. Smaller tests cover
 * the feelings' formulas, the rule for the first return and the line that shows finds.
 */
#include "pet/desk/life/welcome.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <array>

namespace pemmo {
namespace {

constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t hourMs = 60 * minuteMs;
constexpr std::int64_t dayMs = 24 * hourMs;

TEST(Welcome, PickFollowsTheAbsence)
{
    // The steps come at 5 minutes, 20 minutes, 2 hours and a day, and the limit itself belongs to
    // the longer absence. Under a day, a first return gives the morning greeting instead. The run
    // needs two hours away and is left out at hours 23, 2 and 4. For a day and a half, days
    // follows the roll and not the absence: 0.24 gives 0 and 0.25 gives 1.
    struct Case {
        std::int64_t gapMs;
        bool firstToday;
        int hour;
        double roll;
        Welcome want;
    };
    // Glow 0 and wary 0: a glance comes with chance 0.3.
    const Case cases[] = {
        { 299'999, false, 12, 0.0, {} },
        { 300'000, false, 12, 0.29, { .kind = WelcomeKind::glance } },
        { 1'199'999, false, 12, 0.3, {} },
        { 1'200'000, false, 12, 0.0, { .kind = WelcomeKind::hello } },
        { 7'199'999, false, 12, 0.0, { .kind = WelcomeKind::hello } },
        { 7'200'000, false, 12, 0.0, { .kind = WelcomeKind::runUp, .run = true } },
        { 7'200'000, false, 23, 0.0, { .kind = WelcomeKind::hello } },
        { 7'200'000, false, 4, 0.0, { .kind = WelcomeKind::hello } },
        { 300'000, true, 5, 0.9, { .kind = WelcomeKind::morning } },
        { 7'200'000, true, 9, 0.9, { .kind = WelcomeKind::morning, .run = true } },
        { dayMs - 1, true, 23, 0.9, { .kind = WelcomeKind::morning } },
        { dayMs * 3 / 2, false, 12, 0.25, { .kind = WelcomeKind::overjoyed, .run = true, .days = 1 } },
        { dayMs * 3 / 2, false, 12, 0.24, { .kind = WelcomeKind::overjoyed, .run = true, .days = 0 } },
        { dayMs * 3 - 1, false, 2, 0.5, { .kind = WelcomeKind::overjoyed, .days = 2 } },
        { dayMs * 10, false, 12, 0.5, { .kind = WelcomeKind::sulk, .run = true, .days = 3, .sulkMs = 4000 } },
        { dayMs * 10, false, 23, 0.1, { .kind = WelcomeKind::sulk, .days = 2, .sulkMs = 4000 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Welcome::pick(c.gapMs, c.firstToday, c.hour, 0, c.roll, 0), c.want) << c.gapMs << " at " << c.hour;
}

TEST(Welcome, FeelingsSetTheGlanceAndTheSulk)
{
    // Both values are straight sums: the chance is 0.3 + 0.4 * glow - 0.2 * wary, and the sulk is
    // 4000 - 1500 * glow + 2500 * wary. With both at 0.5 that gives 0.4 and 4000 - 750 + 1250 =
    // 4500.
    struct Case {
        double glow;
        double wary;
        double glance;
        std::int64_t sulkMs;
    };
    const Case cases[] = {
        { 0, 0, 0.3, 4000 },
        { 1, 0, 0.7, 2500 },
        { 0, 1, 0.1, 6500 },
        { 0.5, 0.5, 0.4, 4500 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Welcome::glanceChance(c.glow, c.wary), c.glance) << c.glow << ", " << c.wary;
        EXPECT_EQ(Welcome::pick(10 * dayMs, false, 12, c.glow, 0.5, c.wary).sulkMs, c.sulkMs) << c.glow << ", " << c.wary;
    }
}

TEST(Welcome, FirstTodayAndTheFindsLine)
{
    const test::TimeZoneGuard zone("UTC");
    const std::int64_t day = 20'000;
    const std::int64_t morning = day * dayMs + 6 * hourMs;
    // The first argument is the day of the last greeting, so an earlier day leaves today's
    // greeting open and the same day closes it.
    EXPECT_TRUE(Welcome::firstToday(day - 1, morning, 6));
    EXPECT_FALSE(Welcome::firstToday(day, morning, 6));
    EXPECT_FALSE(Welcome::firstToday(day - 1, morning - 2 * hourMs, 4)) << "not before five";

    const std::array<std::string_view, 3> glyphs { "🌿", "🪨", "🐚" };
    EXPECT_EQ(Welcome::findsLine(glyphs), "🎁 🌿 🪨 🐚");
    // With no finds the gift stands alone, without a trailing space.
    EXPECT_EQ(Welcome::findsLine({}), "🎁");
}

}
}
