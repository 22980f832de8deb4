/*
 * Tests the temper as a plain value: how it is put into words, how it changes with time, touch and
 * visits, and how it is read from a stored map. Advancing and visiting return a new temper and
 * leave the old one alone, so one starting point can serve several outcomes. The current time is
 * always an argument, and the time zone is fixed where the local hour or day matters. Many cases
 * sit on either side of a limit, so changing a limit or the order of checks shows up here.
 */
#include "pet/mind/temper.h"
#include "pet/mind/temper_store.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/local_day.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

using test::baseMs;
using test::dayMs;
using test::hourMs;

TEST(Temper, DescribesTheFirstStateThatHolds)
{
    struct Case {
        double energy;
        double bond;
        double mischief;
        double spark;
        std::int64_t untouchedMs; // 0: never touched
        std::string_view phrase;
    };
    // The order of the checks matters as much as their limits. Four days untouched give a neglect
    // of 0.75 and "Wants you", while three give 0.5 and leave "Restless" to win. A bond of 0.71
    // hides a mischief of 0.6; at 0.7 the mischief shows.
    const Case cases[] = {
        { 1.0, 0.0, 0.0, 0.56, 0, "Wound up" },
        { 1.0, 0.0, 0.0, 0.55, 4 * dayMs, "Wants you" },
        { 1.0, 0.0, 0.8, 0.0, 3 * dayMs, "Restless" },
        { 0.39, 0.9, 0.0, 0.0, 0, "Sleepy" },
        { 0.5, 0.71, 0.6, 0.0, 0, "Devoted" },
        { 0.5, 0.7, 0.6, 0.0, 0, "Fidgety" },
        { 0.9, 0.36, 0.0, 0.0, 0, "Delighted" },
        { 0.9, 0.35, 0.0, 0.0, 0, "Wide awake" },
        { 0.85, 0.41, 0.0, 0.0, 0, "Fond of you" },
        { 0.59, 0.4, 0.0, 0.0, 0, "Winding down" },
        { 0.6, 0.0, 0.0, 0.0, 0, "Settled" },
    };
    for (const Case& c : cases) {
        Temper t;
        t.energy = c.energy;
        t.bond = c.bond;
        t.mischief = c.mischief;
        t.spark = c.spark;
        t.touchedMs = c.untouchedMs ? baseMs - c.untouchedMs : 0;
        EXPECT_EQ(t.describe(baseMs), c.phrase) << c.phrase;
    }
    // At time 0 neglect is not consulted.
    Temper neglected;
    // Touched at 1 and not at 0, because 0 would mean never touched.
    neglected.touchedMs = 1;
    EXPECT_EQ(neglected.describe(0), "Wide awake");
}

TEST(Temper, RelationshipPhrases)
{
    struct Case {
        double hurt;
        double warmth;
        double bond;
        LifeStage stage;
        std::string_view phrase;
    };
    // Hurt is judged first, so even full bond and warmth cannot hide it. The last two rows differ
    // only in the stage.
    const Case cases[] = {
        { 0.6, 1.0, 1.0, LifeStage::grown, "keeping its distance" },
        { 0.25, 1.0, 1.0, LifeStage::grown, "a little wary of you" },
        { 0.0, 0.0, 0.66, LifeStage::newborn, "devoted to you" },
        { 0.0, 0.45, 0.0, LifeStage::newborn, "warming to you" },
        { 0.0, 0.0, 0.33, LifeStage::newborn, "fond of you" },
        { 0.0, 0.0, 0.0, LifeStage::newborn, "getting to know you" },
        { 0.0, 0.0, 0.0, LifeStage::young, "at ease with you" },
    };
    for (const Case& c : cases) {
        Temper t;
        t.bond = c.bond;
        t.feelings.hurt = c.hurt;
        t.feelings.warmth = c.warmth;
        t.feelings.stage = c.stage;
        EXPECT_EQ(TemperStore::relationshipOf(t), c.phrase);
    }
}

TEST(Temper, NeglectRisesOverFourDaysAfterTheFirst)
{
    Temper t;
    // A pet that was never touched is not neglected.
    EXPECT_EQ(t.neglect(baseMs), 0.0);
    t.touchedMs = baseMs;
    EXPECT_EQ(t.neglect(baseMs + dayMs), 0.0);
    // Three days less the free first one, over four: 2 / 4 = 0.5. Nine days would give 2 and are
    // held at 1.
    EXPECT_DOUBLE_EQ(t.neglect(baseMs + 3 * dayMs), 0.5);
    EXPECT_DOUBLE_EQ(t.neglect(baseMs + 9 * dayMs), 1.0);
}

TEST(Temper, FirstAdvanceMovesOnlyTheTouch)
{
    // A fresh temper has atMs 0, so there is no earlier moment to measure from, and the two active
    // seconds neither tire the pet nor stir mischief. What changes comes from the touch: energy
    // falls by 0.015, bond rises by 0.02 and spark by 0.35.
    const Temper fresh = Temper {}.advanced(baseMs, true, 2.0);
    EXPECT_DOUBLE_EQ(fresh.energy, 0.985);
    EXPECT_DOUBLE_EQ(fresh.bond, 0.02);
    EXPECT_DOUBLE_EQ(fresh.mischief, 0.0);
    EXPECT_DOUBLE_EQ(fresh.spark, 0.35);
    EXPECT_DOUBLE_EQ(fresh.night, 0.5);
    EXPECT_EQ(fresh.bornMs, baseMs);
    EXPECT_EQ(fresh.atMs, baseMs);
    EXPECT_EQ(fresh.seenMs, baseMs);
    EXPECT_EQ(fresh.touchedMs, baseMs);

    const Temper unseen = Temper {}.advanced(baseMs, false, 0.0);
    // Neither touched nor active, so the pet does not count as seen.
    EXPECT_EQ(unseen.seenMs, 0);
    EXPECT_EQ(unseen.touchedMs, 0);
}

TEST(Temper, TwoHoursAloneRestores)
{
    // The night value follows the local hour. In UTC the two hours end at 14:00, which pulls it
    // towards 0.
    const test::TimeZoneGuard zone("UTC");
    Temper t;
    t.atMs = baseMs;
    t.bornMs = baseMs;
    t.energy = 0.3;
    t.bond = 0.5;
    t.spark = 0.9;
    t.mischief = 0.2;
    const Temper later = t.advanced(baseMs + 2 * hourMs, false, 0.0);
    // Rest closes the gap of 0.7 to full energy with a time constant of 720 s: 7,200 / 720 = 10.
    EXPECT_NEAR(later.energy, 1.0 - 0.7 * std::exp(-10.0), 1e-12);
    EXPECT_NEAR(later.spark, 0.0, 1e-12);
    // Bond fades far more slowly, over 1,814,400 s, which is 21 days.
    EXPECT_DOUBLE_EQ(later.bond, 0.5 * std::exp(-7'200.0 / 1'814'400.0));
    EXPECT_DOUBLE_EQ(later.mischief, 0.2);
    EXPECT_EQ(later.bornMs, baseMs);

    // Active time tires the pet, stirs mischief and drifts the night towards the hour.
    const Temper busy = t.advanced(baseMs + 2 * hourMs, false, 7'200.0);
    // Active energy sinks towards 0.25, not 0: the remaining 0.05 shrinks by 7,200 / 1,200 = 6
    // time constants.
    EXPECT_NEAR(busy.energy, 0.25 + 0.05 * std::exp(-6.0), 1e-12);
    EXPECT_NEAR(busy.mischief, 1.0 - 0.8 * std::exp(-12.0), 1e-12);
    EXPECT_NEAR(busy.night, 0.5 * std::exp(-1.0), 1e-12);
}

TEST(Temper, StreakCountsConsecutiveLocalDays)
{
    // Two hours ahead of UTC: 23:00 UTC is already the next local day.
    const test::TimeZoneGuard zone("<+02>-2");
    // The day number times dayMs is midnight in UTC; local midnight comes two hours earlier.
    const std::int64_t day0 = (localDayOf(baseMs) * dayMs) - 2 * hourMs; // local midnight
    struct Step {
        std::int64_t ms;
        std::int64_t streak;
    };
    // The first two steps are 23:00 and 18:00 on different UTC days but on one local day, so the
    // streak must stay at 1. The last step skips a whole day and starts again.
    const Step steps[] = {
        { day0 + hourMs, 1 },
        { day0 + 20 * hourMs, 1 },
        { day0 + dayMs + 1, 2 },
        { day0 + 2 * dayMs - 1, 2 },
        { day0 + 2 * dayMs, 3 },
        { day0 + 4 * dayMs + hourMs, 1 },
    };
    Temper t;
    for (const Step& step : steps) {
        t = t.visited(step.ms);
        EXPECT_EQ(t.streakDays, step.streak) << step.ms;
        EXPECT_EQ(t.visitDay, localDayOf(step.ms));
    }
}

TEST(Temper, ReadsStoredEntriesOfTheRightTypeOnly)
{
    ValueMap map {
        { "temperEnergy", 0.5 },
        { "temperBond", std::int64_t { 1 } },
        { "temperNight", "late" },
        { "temperAt", 12.9 },
        { "temperSeen", true },
        { "temperMischief", 7.0 },
        { "temperFavourite", "giggle" },
        { "temperStreak", std::int64_t { 3 } },
    };
    // An integer widens to a double and 12.9 is cut to 12, but text and booleans do not pass for
    // numbers and leave the default. Mischief of 7.0 is held at 1.
    const Temper t = Temper::fromMap(map);
    EXPECT_EQ(t.energy, 0.5);
    EXPECT_EQ(t.bond, 1.0);
    EXPECT_EQ(t.night, 0.5);
    EXPECT_EQ(t.atMs, 12);
    EXPECT_EQ(t.seenMs, 0);
    EXPECT_EQ(t.mischief, 1.0);
    EXPECT_EQ(t.favourite, EyeGesture::giggle);
    EXPECT_EQ(t.streakDays, 3);
    EXPECT_EQ(Temper::fromMap({ { "temperFavourite", "noSuchGesture" } }).favourite, std::nullopt);
    EXPECT_EQ(Temper::fromMap({}), Temper {});
    // Times, days and counts outside any plausible span read as unset.
    const Temper extreme = Temper::fromMap({
        { "temperBorn", std::numeric_limits<std::int64_t>::min() },
        { "temperAt", std::numeric_limits<std::int64_t>::max() },
        { "temperVisitDay", std::int64_t { 1'000'000'000'000 } },
        { "temperStreak", std::int64_t { -4 } },
        { "temperTouched", 1e300 },
        { "temperRareAt", std::int64_t { 1'700'000'000'000 } },
    });
    EXPECT_EQ(extreme.bornMs, 0);
    EXPECT_EQ(extreme.atMs, 0);
    EXPECT_EQ(extreme.visitDay, 0);
    EXPECT_EQ(extreme.streakDays, 0);
    EXPECT_EQ(extreme.touchedMs, 0);
    // A plausible time in the same map is kept, so one bad entry does not spoil its neighbours.
    EXPECT_EQ(extreme.rareAtMs, 1'700'000'000'000);
    EXPECT_EQ(Temper {}.toString(), "Temper(energy: 1.00, bond: 0.00, mischief: 0.00)");
}

}
}
