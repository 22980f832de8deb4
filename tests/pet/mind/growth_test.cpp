/*
 * Checks how a pet changes with time and habit: which hour it is usually visited, which birthdays
 * are due, how season, morning mood and life stage nudge its behaviour, and what practice teaches
 * it. Most of these are plain functions of a PetMemory or a few numbers, with the day passed in,
 * so the tests choose the day freely. Hours alone carries state from call to call, 24 counts and
 * the day they were last aged to. Several checks sit on both sides of a window or threshold, so
 * moving a limit by one step shows up.
 */
#include "pet/core/moment.h"
#include "pet/mind/growth.h"
#include "pet/mind/pet_memory.h"
#include "toolkit/local_day.h"

#include "tests/support/mind_fixtures.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::dayMs;
using test::hourMs;
using test::setCount;

TEST(Hours, AgesByLocalDayAndCountsByLocalHour)
{
    // Has to be in place before the first sample, since both the hour and the day are read in
    // local time. The zone's half-hour offset also catches code that assumes whole hours.
    const test::TimeZoneGuard zone("Asia/Kolkata");
    const std::int64_t t = test::baseMs; // 17:30 in Kolkata
    Hours hours;
    hours.add(t);
    hours.add(t + hourMs);
    EXPECT_EQ(hours.counts[17], 1.0);
    EXPECT_EQ(hours.counts[18], 1.0);
    EXPECT_EQ(hours.day, localDayOf(t));
    hours.add(t + 3 * dayMs);
    // Counts shrink by a tenth per day before the new sample is added: 1 * 0.9^3 is 0.729, and
    // hour 17 gets its new 1 on top.
    EXPECT_NEAR(hours.counts[17], 1.729, 1e-12);
    EXPECT_NEAR(hours.counts[18], 0.729, 1e-12);
    EXPECT_EQ(hours.day, localDayOf(t) + 3);
    // A sample from an earlier day ages nothing and keeps the later day.
    hours.add(t - dayMs);
    EXPECT_EQ(hours.day, localDayOf(t) + 3);
}

TEST(Hours, UsualHourNeedsEnoughAndConcentratedSamples)
{
    struct Case {
        double top;
        double rest; // spread evenly over the other 23 hours
        int daysLater;
        std::optional<int> usual;
    };
    // Two conditions have to hold together. The top hour needs a share of the total that 0.12
    // meets and 0.11 does not, and the aged total has to be large enough: 8.1 passes, 7.9 does
    // not. Ageing alone can therefore take a usual hour away.
    const Case cases[] = {
        { 1.1, 8.9, 0, std::nullopt }, // share 0.11
        { 1.2, 8.8, 0, 9 },
        { 7.9, 0.0, 0, std::nullopt }, // too few
        { 10.0, 0.0, 2, 9 }, // 8.1 after ageing
        { 10.0, 0.0, 3, std::nullopt }, // 7.29 after ageing
    };
    for (const Case& c : cases) {
        Hours hours;
        hours.day = 100;
        for (std::size_t h = 0; h < 24; ++h)
            hours.counts[h] = h == 9 ? c.top : c.rest / 23;
        EXPECT_EQ(hours.usual(100 + c.daysLater), c.usual) << c.top << " " << c.daysLater;
    }
    Hours tie;
    tie.counts[14] = 5;
    tie.counts[6] = 5;
    // Two hours with equal counts give the earlier one. The untouched day is 0, so asking for day
    // 0 ages nothing.
    EXPECT_EQ(tie.usual(0), 6);
}

TEST(Hours, EncodesAndDecodes)
{
    Hours hours;
    hours.day = 19'675;
    hours.counts[0] = 1.0;
    hours.counts[23] = 0.125;
    const std::string text = hours.encode();
    EXPECT_EQ(text.substr(0, 16), "19675|1.00,0.00,");
    // Two decimals are written, and 0.125 lies exactly between two of them; it comes out as 0.12.
    // Small fractions are thus lost on a round trip, which is why only whole counts are compared
    // afterwards.
    EXPECT_EQ(text.substr(text.size() - 5), ",0.12");
    const Hours back = Hours::decode(text);
    EXPECT_EQ(back.day, 19'675);
    EXPECT_EQ(back.counts[0], 1.0);

    std::string numbers23;
    for (int i = 0; i < 23; ++i)
        numbers23 += i == 0 ? "1" : ",1";
    // One bad number spoils the whole text, because the counts are found by position: 23 values, a
    // word, a nan, a second bar and no text at all each give empty Hours.
    for (const std::string& bad : { std::string("5|") + numbers23, std::string("5|") + numbers23 + ",x",
             std::string("5|") + numbers23 + ",nan", std::string("5|1|") + numbers23 + ",1", std::string("") })
        EXPECT_EQ(Hours::decode(bad), Hours {}) << bad;
    EXPECT_EQ(Hours::decode(std::nullopt), Hours {});
    // An unreadable day is milder: it becomes 0 and the 24 counts are kept.
    const Hours noDay = Hours::decode("x|" + numbers23 + ",2");
    EXPECT_EQ(noDay.day, 0);
    EXPECT_EQ(noDay.counts[23], 2.0);
}

TEST(Growth, Milestones)
{
    EXPECT_EQ(growth::milestonesUpTo(6), std::vector<std::int64_t> {});
    EXPECT_EQ(growth::milestonesUpTo(800), (std::vector<std::int64_t> { 7, 30, 100, 200, 365, 730 }));
    struct Case {
        std::int64_t age;
        std::set<std::int64_t> celebrated;
        std::optional<std::int64_t> due;
    };
    // Only the highest milestone reached is considered. At 800 days with 730 celebrated nothing is
    // due, although the earlier ones are not in the set, so a pet opened after a long pause does
    // not work through old birthdays.
    const Case cases[] = {
        { 6, {}, std::nullopt },
        { 7, {}, 7 },
        { 7, { 7 }, std::nullopt },
        { 45, { 7 }, 30 },
        { 400, { 7, 30, 100, 200 }, 365 },
        { 730, { 365 }, 730 },
        { 800, { 730 }, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(growth::milestoneDue(c.age, c.celebrated), c.due) << c.age;

    const std::pair<std::int64_t, std::string_view> labels[] = {
        { 7, "A week" }, { 30, "A month" }, { 100, "100 days" }, { 200, "200 days" },
        { 365, "A year" }, { 400, "400 days" }, { 730, "2 years" },
    };
    for (const auto& [days, label] : labels)
        EXPECT_EQ(growth::milestoneLabel(days), label);

    EXPECT_EQ(growth::encodeMilestones({ 30, 7, 365 }), "30,7,365");
    // Order is kept as written. Pieces that are not purely a number are skipped, including the
    // empty one and the 8 with a space before it.
    EXPECT_EQ(growth::decodeMilestones("30,x,,7, 8,365"), (std::vector<std::int64_t> { 30, 7, 365 }));
    EXPECT_TRUE(growth::decodeMilestones(std::nullopt).empty());
}

TEST(Growth, NudgeBySeasonMorningAndStage)
{
    struct Case {
        int hour;
        int month;
        Morning morning;
        LifeStage stage;
        std::optional<double> temperature;
        Nudge nudge;
    };
    // The factors multiply: a bouncy newborn in April gets lively 1.1 for the season times 1.35
    // for the mood. A known temperature replaces the guess from the month, so 20 degrees in July
    // changes nothing and 30 degrees in January acts as in July.
    const Case cases[] = {
        { 9, 10, Morning::none, LifeStage::grown, std::nullopt, { 1.0, 1.0, 1.0, 0.05 } },
        { 14, 7, Morning::none, LifeStage::grown, std::nullopt, { 1.21, 0.88, 1.0, 0.05 } },
        { 14, 7, Morning::none, LifeStage::grown, 30.0, { 1.35, 0.8, 1.0, 0.05 } },
        { 14, 7, Morning::none, LifeStage::grown, 20.0, { 1.0, 1.0, 1.0, 0.05 } },
        { 14, 1, Morning::none, LifeStage::grown, 30.0, { 1.35, 0.8, 1.0, 0.05 } },
        { 9, 1, Morning::clingy, LifeStage::elder, std::nullopt, { 1.43, 1.0, 1.875, 0.0 } },
        { 9, 4, Morning::bouncy, LifeStage::newborn, std::nullopt, { 0.9 * 0.9 * 0.85, 1.1 * 1.35, 1.0, 0.35 } },
        { 9, 4, Morning::grumpy, LifeStage::young, std::nullopt, { 0.85 * 0.9, 1.1 * 0.8, 1.0, 0.2 } },
    };
    for (const Case& c : cases) {
        const Nudge n = growth::growthNudge(c.hour, c.month, c.morning, c.stage, c.temperature);
        EXPECT_NEAR(n.pace, c.nudge.pace, 1e-12) << c.hour << " " << c.month;
        EXPECT_NEAR(n.lively, c.nudge.lively, 1e-12) << c.hour << " " << c.month;
        EXPECT_NEAR(n.fond, c.nudge.fond, 1e-12) << c.hour << " " << c.month;
        EXPECT_NEAR(n.flinch, c.nudge.flinch, 1e-12) << c.hour << " " << c.month;
    }
}

TEST(Growth, MorningAfterYesterday)
{
    constexpr std::int64_t today = 20'000;
    PetMemory rough;
    setCount(rough, today - 1, Moment::shaken, 4); // 3.2 of hurt
    setCount(rough, today - 1, Moment::stroke, 3);
    EXPECT_EQ(growth::morningAfter(rough, today), Morning::grumpy);

    PetMemory good;
    setCount(good, today - 1, Moment::played, 3);
    EXPECT_EQ(growth::morningAfter(good, today), Morning::bouncy);
    setCount(good, today - 1, Moment::shaken, 4);
    EXPECT_EQ(growth::morningAfter(good, today), Morning::bouncy); // rough 3.2 is not above 6

    PetMemory missed;
    // The range covers 21 days and ends eight days back, so the last seven days before today are
    // empty. The drop from 14 a week to nothing makes the pet clingy.
    for (std::int64_t d = today - 28; d <= today - 8; ++d)
        setCount(missed, d, Moment::tap, 2); // 42 over three weeks: 14 a week
    EXPECT_EQ(growth::morningAfter(missed, today), Morning::clingy);
    // Five taps inside the last week are enough to end that.
    setCount(missed, today - 3, Moment::tap, 5);
    EXPECT_EQ(growth::morningAfter(missed, today), Morning::none);
    EXPECT_EQ(growth::morningAfter(PetMemory {}, today), Morning::none);
}

TEST(Growth, SkillsFromPractice)
{
    constexpr std::int64_t today = 20'000;
    PetMemory memory;
    EXPECT_EQ(growth::peekabooLevel(memory, today), 0);
    // The window for play reaches back 399 days. The 50 plays one day earlier are ignored, so the
    // level stays at 1 until today's 15 raise the total to 20.
    setCount(memory, today - 399, Moment::played, 5);
    EXPECT_EQ(growth::peekabooLevel(memory, today), 1);
    setCount(memory, today - 400, Moment::played, 50);
    EXPECT_EQ(growth::peekabooLevel(memory, today), 1);
    setCount(memory, today, Moment::played, 15);
    EXPECT_EQ(growth::peekabooLevel(memory, today), 2);

    setCount(memory, today - 29, Moment::tossed, 10);
    // For throwing the window is 30 days, today included, so these ten fall just outside it and
    // must not raise the skill.
    setCount(memory, today - 30, Moment::tossed, 10);
    setCount(memory, today, Moment::thrown, 20);
    EXPECT_DOUBLE_EQ(growth::throwSkill(memory, today), 0.5);
    setCount(memory, today - 1, Moment::tossed, 100);
    // However many tosses are added, the skill stops at 1.
    EXPECT_DOUBLE_EQ(growth::throwSkill(memory, today), 1.0);
}

TEST(Growth, RivalsAreSymmetricAndRare)
{
    int pairs = 0;
    int rivalPairs = 0;
    const std::string_view ids[] = { "googly", "chick2", "pixel", "mochi", "frogling", "opal", "abyss", "sprout",
        "lantern", "cocoa", "spectre", "onigiri", "droplet", "speck", "slink" };
    for (const auto a : ids) {
        for (const auto b : ids) {
            EXPECT_EQ(growth::rivals(a, b), growth::rivals(b, a));
            // Takes each pair once and leaves out an id paired with itself: 15 ids make 105 pairs,
            // so fewer than 35 may be rivals.
            if (a < b) {
                ++pairs;
                rivalPairs += growth::rivals(a, b) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(rivalPairs, 0);
    EXPECT_LT(rivalPairs, pairs / 3);
}

}
}
