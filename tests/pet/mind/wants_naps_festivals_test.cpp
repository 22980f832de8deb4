/*
 * Checks three parts of the pet's mind that depend on time: what it wants and how often it may
 * ask, when it naps, and which festival a date brings. Times are built from a fixed base or from
 * local dates, and a guard sets the time zone wherever the local hour or date matters. The nap
 * tests sample many slots and compare the moments asleep with the slot's window. The festival
 * tests go through a table of dates, then repeat the check from instants in time.
 */
#include "pet/core/moment.h"
#include "pet/core/want.h"
#include "pet/mind/festival.h"
#include "pet/mind/naps.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper.h"
#include "pet/mind/wants.h"
#include "toolkit/local_day.h"

#include "tests/support/mind_fixtures.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::dayMs;
using test::hourMs;

// Local midnight in UTC that starts 14 November 2023.
constexpr std::int64_t midnight = test::baseMs - 12 * hourMs;

TEST(Wants, WhatThePetAsksFor)
{
    // The cases speak of local hours such as 23:00, which match the offsets from midnight only
    // while the local zone is UTC.
    const test::TimeZoneGuard zone("UTC");
    struct Case {
        std::string_view what;
        Temper temper;
        std::int64_t ms;
        bool night;
        std::optional<Want> want;
    };
    Temper rested;
    rested.energy = 0.8;
    Temper tired = rested;
    tired.energy = 0.3;
    Temper metLate = rested;
    metLate.wishMetMs = midnight + 23 * hourMs;
    Temper metEvening = rested;
    metEvening.wishMetMs = midnight + 21 * hourMs;
    Temper lonely = rested;
    lonely.touchedMs = midnight;
    Temper playful = rested;
    playful.mischief = 0.55;
    playful.energy = 0.72;
    // At night a granted wish holds back the next one: 45 minutes after one granted at 21:00, but
    // 8 hours after one granted at 23:00. Both limits are inclusive, as is the 90 minutes without
    // touch. A pet with no touch on record does not ask for attention, however late it is.
    const Case cases[] = {
        { "granted at 23:00, at night", metLate, metLate.wishMetMs + 7 * hourMs, true, std::nullopt },
        { "granted at 23:00, 8 h on", metLate, metLate.wishMetMs + 8 * hourMs, true, Want::quiet },
        { "granted at 23:00, by day", metLate, metLate.wishMetMs + hourMs, false, std::nullopt },
        { "granted at 21:00", metEvening, metEvening.wishMetMs + 45 * 60'000, true, Want::quiet },
        { "granted at 21:00, too soon", metEvening, metEvening.wishMetMs + 44 * 60'000, true, std::nullopt },
        { "exhausted at night", tired, midnight + 2 * hourMs, true, Want::rest },
        { "never touched", rested, midnight + 12 * hourMs, false, std::nullopt },
        { "untouched 90 minutes", lonely, midnight + 90 * 60'000, false, Want::attention },
        { "untouched a little less", lonely, midnight + 90 * 60'000 - 1, false, std::nullopt },
        { "lively and mischievous", playful, midnight + 12 * hourMs, false, Want::play },
    };
    for (const Case& c : cases)
        EXPECT_EQ(want::wantFor(c.temper, c.ms, c.night), c.want) << c.what;
}

TEST(Wants, AskBudget)
{
    // Each row is asked, granted, budget. Two ignored asks leave the budget at 3, while ten bring
    // it down to 1. More grants than asks, as in 3 and 9, still give 4.
    const std::tuple<int, int, int> cases[] = {
        { 0, 0, 3 }, { 2, 0, 3 }, { 10, 0, 1 }, { 10, 10, 4 }, { 10, 5, 3 }, { 6, 1, 2 }, { 3, 9, 4 },
    };
    for (const auto& [asked, granted, budget] : cases)
        EXPECT_EQ(want::asksPerDay(asked, granted), budget) << asked << " " << granted;

    const test::TimeZoneGuard zone("UTC");
    const std::int64_t now = test::baseMs;
    const std::int64_t today = localDayOf(now);
    PetMemory memory;
    // Overwrites one count of one day. A new day starts with an empty list, so it is resized
    // before the index is used; on a day that already has counts, the resize leaves them as they
    // are.
    const auto set = [&memory](std::int64_t day, Moment moment, std::int64_t n) {
        auto& counts = memory.days[day];
        counts.resize(momentCount, 0);
        counts[static_cast<std::size_t>(indexOf(moment))] = n;
    };
    set(today - 3, Moment::asked, 10);
    set(today, Moment::asked, 0);
    // Ten asks and no grants give a budget of 1, so one ask is free today and a second is refused.
    EXPECT_TRUE(want::mayAsk(memory, now));
    set(today, Moment::asked, 1);
    EXPECT_FALSE(want::mayAsk(memory, now));
    set(today - 2, Moment::wishGranted, 10);
    // Ten grants against those asks raise the budget, so the same single ask of today no longer
    // blocks. At four asks the limit is reached again.
    EXPECT_TRUE(want::mayAsk(memory, now));
    set(today, Moment::asked, 4);
    EXPECT_FALSE(want::mayAsk(memory, now));
}

TEST(Naps, SameAnswerForTheSamePetAndTimeAndWithinTheSlot)
{
    const std::int64_t start = test::baseMs;
    int sleepyNaps = 0;
    int playfulNaps = 0;
    int tiredNaps = 0;
    for (std::int64_t slot = 0; slot < 400; ++slot) {
        bool sleptInSlot = false;
        for (std::int64_t minute = 0; minute < 50; ++minute) {
            // Subtracting the remainder moves start back to the beginning of its slot; from there,
            // whole slots and minutes are added.
            const std::int64_t ms = start - start % naps::slotMs + slot * naps::slotMs + minute * 60'000;
            const bool asleep = naps::asleep("sleepy", ms, "chick2", 0.7, 1.0);
            // Asks again with the same arguments: the answer must not depend on earlier calls.
            EXPECT_EQ(asleep, naps::asleep("sleepy", ms, "chick2", 0.7, 1.0));
            sleptInSlot = sleptInSlot || asleep;
        }
        const std::int64_t mid = start - start % naps::slotMs + slot * naps::slotMs;
        // Counts slots with a nap in them, whereas the two counters below count minutes asleep.
        // Only those two can be compared with each other.
        sleepyNaps += sleptInSlot ? 1 : 0;
        for (std::int64_t minute = 0; minute < 50; ++minute) {
            playfulNaps += naps::asleep("playful", mid + minute * 60'000, "chick2", 0.7, 1.0) ? 1 : 0;
            tiredNaps += naps::asleep("playful", mid + minute * 60'000, "chick2", 0.3, 1.0) ? 1 : 0;
        }
    }
    // At a chance of 0.72, about 288 of the 400 slots have a nap, so 200 leaves a wide margin.
    EXPECT_GT(sleepyNaps, 200); // chance 0.72
    EXPECT_GT(tiredNaps, playfulNaps);
    EXPECT_EQ(naps::traitsOf("grumpy"), (naps::NapTraits { 0.5, 1.0 }));
    EXPECT_EQ(naps::traitsOf("sleepy"), (naps::NapTraits { 0.8, 1.5 }));
}

TEST(Naps, AWindowNeverCrossesItsSlot)
{
    // A long nap (tired, sleepy, slow) that starts late in its slot still ends in it.
    for (std::int64_t slot = 0; slot < 200; ++slot) {
        // A whole multiple of slotMs, hence the first millisecond of a slot; base - 1 is the last
        // one of the slot before.
        const std::int64_t base = 600'000 * naps::slotMs + slot * naps::slotMs;
        EXPECT_FALSE(naps::asleep("sleepy", base - 1, "pixel", 0.2, 0.6) && naps::asleep("sleepy", base, "pixel", 0.2, 0.6)
            && naps::asleep("sleepy", base - naps::slotMs, "pixel", 0.2, 0.6));
    }
}

// A slot's window, found once, answers for every moment of the slot as asking at each does.
TEST(Naps, ASlotsWindowHoldsJustTheMomentsAsleep)
{
    struct Case {
        std::string_view temperament;
        std::string_view petId;
        double energy;
        double rate;
    };
    const Case cases[] = { { "sleepy", "pixel", 0.2, 0.6 }, { "playful", "chick2", 0.7, 1.0 },
        { "dreamy", "custom:legacy", 0.44, 1.4 }, { "grumpy", "marmalade4", 1.0, 0.9 } };
    for (const Case& c : cases) {
        int napped = 0;
        for (std::int64_t slot = 0; slot < 40; ++slot) {
            const std::int64_t base = 600'000 * naps::slotMs + slot * naps::slotMs;
            const naps::Window window = naps::windowOf(c.temperament, naps::slotOf(base), c.petId, c.energy, c.rate);
            // An empty Window stands for a slot without a nap.
            napped += window == naps::Window {} ? 0 : 1;
            // Runs from one second before the slot to the first moment after it, so both borders
            // are crossed. Those outer moments belong to neighbouring slots, which is why each
            // moment's own window is looked up.
            for (std::int64_t ms = base - 1000; ms <= base + naps::slotMs; ms += 1000) {
                const naps::Window own = naps::windowOf(c.temperament, naps::slotOf(ms), c.petId, c.energy, c.rate);
                ASSERT_EQ(own.contains(ms), naps::asleep(c.temperament, ms, c.petId, c.energy, c.rate))
                    << c.temperament << " at " << ms;
                if (naps::slotOf(ms) == naps::slotOf(base)) {
                    EXPECT_EQ(own, window);
                }
            }
        }
        // Without at least one nap, the comparisons above would hold for a pet that is always
        // awake.
        EXPECT_GT(napped, 0) << c.temperament;
    }
}

TEST(Naps, OneWindowOfThreeToFortyMinutesPerSlot)
{
    int windows = 0;
    for (std::int64_t slot = 0; slot < 300; ++slot) {
        const std::int64_t base = 600'000 * naps::slotMs + slot * naps::slotMs;
        int runs = 0;
        int asleepSeconds = 0;
        bool was = false;
        for (std::int64_t s = 0; s < naps::slotMs / 1000; ++s) {
            const bool now = naps::asleep("dreamy", base + s * 1000, "pixel", 0.2, 0.6);
            // Counts the changes from awake to asleep. was starts as false in each slot, so a nap
            // that begins with the slot counts as a run too.
            runs += now && !was ? 1 : 0;
            asleepSeconds += now ? 1 : 0;
            was = now;
        }
        EXPECT_LE(runs, 1);
        if (runs == 1) {
            ++windows;
            // One sample a second makes 3 minutes about 180 samples and 40 minutes about 2,400.
            // The extra second allows for a window that does not begin on a full second.
            EXPECT_GE(asleepSeconds, 3 * 60 - 1);
            EXPECT_LE(asleepSeconds, 40 * 60 + 1);
        }
    }
    // A chance of 0.95 makes about 285 of 300 slots.
    EXPECT_GT(windows, 200); // chance 0.95 for a tired, dreamy pet
}

QDate date(int y, int m, int d)
{
    return { y, m, d };
}

std::int64_t localNoon(const QDate& day)
{
    // Reads the day in the zone set by the guard. Noon is far from midnight and from the nightly
    // clock changes, so the instant falls on the intended date.
    return QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

TEST(Festivals, ByDate)
{
    const test::TimeZoneGuard zone("Europe/Paris");
    const std::optional<std::string> none;
    struct Case {
        QDate today;
        std::optional<QDate> born;
        std::optional<std::string> owner;
        std::optional<Festival> festival;
    };
    // The hundredth day counts from the birth date as zero: 14 July to 22 October is 17 + 31 + 30
    // + 22 = 100. The day of birth itself is no birthday. The owner's birthday wins over the
    // hundredth day and over Christmas when they fall together.
    const Case cases[] = {
        { date(2031, 12, 31), std::nullopt, none, Festival::newYear },
        { date(2099, 1, 1), std::nullopt, none, Festival::newYear },
        { date(2040, 2, 14), std::nullopt, none, Festival::valentines },
        { date(2026, 10, 31), std::nullopt, none, Festival::halloween },
        { date(2026, 12, 24), std::nullopt, none, Festival::christmas },
        { date(2026, 11, 8), std::nullopt, none, Festival::diwali },
        { date(2029, 2, 28), std::nullopt, none, Festival::holi },
        { date(2029, 3, 1), std::nullopt, none, Festival::holi },
        { date(2029, 3, 2), std::nullopt, none, std::nullopt },
        { date(2030, 2, 5), std::nullopt, none, Festival::eid },
        { date(2028, 1, 26), std::nullopt, none, Festival::lunarNewYear },
        { date(2031, 2, 3), std::nullopt, none, std::nullopt },
        // Birthdays, with a pet born on 29 February.
        { date(2029, 2, 28), date(2028, 2, 29), none, Festival::birthday },
        { date(2032, 2, 29), date(2028, 2, 29), none, Festival::birthday },
        { date(2032, 2, 28), date(2028, 2, 29), none, std::nullopt },
        { date(2028, 2, 29), date(2028, 2, 29), none, std::nullopt },
        { date(2041, 7, 14), date(2035, 7, 14), none, Festival::birthday },
        { date(2035, 10, 22), date(2035, 7, 14), none, Festival::hundredDays },
        { date(2035, 10, 22), date(2035, 7, 14), "10-22", Festival::ownerBirthday },
        { date(2027, 3, 13), date(2026, 12, 3), none, Festival::hundredDays },
        // The owner's birthday, on 28 February in common years.
        { date(2027, 2, 28), std::nullopt, "02-29", Festival::ownerBirthday },
        { date(2028, 2, 28), std::nullopt, "02-29", std::nullopt },
        { date(2028, 2, 29), std::nullopt, "02-29", Festival::ownerBirthday },
        { date(2026, 12, 25), std::nullopt, "12-25", Festival::ownerBirthday },
    };
    for (const Case& c : cases) {
        // The pet's birth is passed as an instant, not as a date, so it needs the same time zone
        // as the rest of the test.
        const std::optional<std::int64_t> born = c.born ? std::optional(localNoon(*c.born)) : std::nullopt;
        EXPECT_EQ(festival::on(c.today, born, c.owner), c.festival) << c.today.toString(Qt::ISODate).toStdString();
    }
    // An invalid date matches no festival.
    EXPECT_EQ(festival::on(QDate(), std::nullopt, none), std::nullopt);
    // By the local date: 00:30 on 1 January in Paris, while UTC still has 31 December.
    EXPECT_EQ(festival::onAt(localNoon(date(2030, 6, 1)), std::nullopt, none), std::nullopt);
    const std::int64_t newYearNight = QDateTime(date(2031, 1, 1), QTime(0, 30), Qt::LocalTime).toMSecsSinceEpoch();
    // 31 December is a New Year date as well, so the festival alone would not reveal a mix-up of
    // zones. An owner born on "12-31" does: a date taken from UTC would give ownerBirthday here.
    EXPECT_EQ(festival::onAt(newYearNight, std::nullopt, "12-31"), Festival::newYear);
    EXPECT_EQ(festival::onAt(newYearNight, std::nullopt, "01-01"), Festival::ownerBirthday);
}

TEST(Festivals, OwnerBirthdaySettingAndLooks)
{
    EXPECT_EQ(festival::ownerBirthdayFrom("07-14"), "07-14");
    // The month needs two digits; a shortened form is refused, not completed.
    EXPECT_EQ(festival::ownerBirthdayFrom("7-14"), std::nullopt);
    EXPECT_EQ(festival::ownerBirthdayFrom(""), std::nullopt);
    // Goes through the enum by number, so the festivals must run from 0 without holes. A new one
    // fails here until it has a look with a prop and a line.
    for (int i = 0; i < festivalCount; ++i) {
        const auto f = static_cast<Festival>(i);
        EXPECT_EQ(festival::lookOf(f).festival, f);
        EXPECT_NE(festival::lookOf(f).prop, FaceProp::none);
        EXPECT_FALSE(festival::lookOf(f).line.empty());
    }
}

}
}
