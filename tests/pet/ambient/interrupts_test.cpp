/*
 * Checks the budget that makes interruptions rarer just after one has happened. A spending adds
 * its weight to the budget, the budget decays with time, and a roll passes only below a limit that
 * shrinks as budget and calm grow. Times and rolls are passed in, so no result depends on the real
 * clock or on chance.
 */
#include "pet/ambient/interrupts.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t t0 = 1'700'000'000'000;
constexpr std::int64_t minute = 60'000;

TEST(Interrupts, AnEmptyBudgetLetsMostRollsThrough)
{
    const Interrupts empty;
    EXPECT_TRUE(empty.may(t0, 2, .5, .1)); // .5 < .9
    EXPECT_FALSE(empty.may(t0, 2, .9, .1));
    EXPECT_EQ(empty.budgetAt(t0), 0);
}

TEST(Interrupts, SpendingDecaysToOneOverEInTenMinutes)
{
    Interrupts interrupts;
    interrupts.spend(t0, 2);
    EXPECT_DOUBLE_EQ(interrupts.budgetAt(t0), 2);
    EXPECT_NEAR(interrupts.budgetAt(t0 + 10 * minute), 2 / std::exp(1.0), 1e-12);
    // A roll that passes an empty budget fails right after a big spending.
    EXPECT_FALSE(interrupts.may(t0, 2, .5, .1)); // .9 / 5 = .18
    EXPECT_TRUE(interrupts.may(t0, 2, .17, .1));

    // The old 2 decays to 2/e, about .736, before 1 is added, so the stored budget is about 1.736
    // and decay now counts from the new time.
    interrupts.spend(t0 + 10 * minute, 1);
    EXPECT_NEAR(interrupts.budget, 2 / std::exp(1.0) + 1, 1e-12);
    EXPECT_EQ(interrupts.lastMs, t0 + 10 * minute);
}

TEST(Interrupts, TakeSpendsOnlyWhenItMay)
{
    Interrupts interrupts;
    EXPECT_TRUE(interrupts.take(t0, interruptWeight::visit, .5, .1));
    EXPECT_DOUBLE_EQ(interrupts.budget, 2);
    const Interrupts before = interrupts;
    EXPECT_FALSE(interrupts.take(t0 + 1, interruptWeight::visit, .5, .1));
    EXPECT_EQ(interrupts, before);
}

TEST(Interrupts, AClockThatWentBackDoesNotGrowTheBudget)
{
    Interrupts interrupts;
    interrupts.spend(t0, 1);
    EXPECT_DOUBLE_EQ(interrupts.budgetAt(t0 - 10 * minute), 1);
}

TEST(Interrupts, CalmGrowsWithAgeAndWariness)
{
    struct Case {
        double days;
        double wary;
        double expected;
    };
    // Age sets a stepped base and wariness adds to it: .25 + .3 = .55 at 400 days. The sum stays
    // within 0 and .6, as wary 2 and wary -1 show.
    const Case cases[] = {
        { 2, 0, .08 },
        { 3, 0, .13 },
        { 29, 0, .13 },
        { 30, 0, .17 },
        { 180, 0, .25 },
        { 400, 1, .55 },
        { 400, 2, .6 },
        { 0, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days, wary " << c.wary);
        EXPECT_NEAR(Interrupts::calmFor(c.days, c.wary), c.expected, 1e-12);
    }
}

}
}
