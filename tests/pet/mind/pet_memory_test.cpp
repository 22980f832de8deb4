/*
 * Drives the memory of a pet through timed operations and checks how sting, grudge, warmth,
 * recent, day counts, notes and log come out. An operation first lets the time since `atMs` fade
 * the feelings, then adds its own effect, so results depend on the order and spacing of the calls.
 * Choosing and releasing build up the lived age alongside this, and `takeBackFuture` pulls stamps
 * back after a clock ran ahead. The last part covers the JSON text form, where damaged pieces are
 * dropped one by one. Tests that depend on a calendar day hold a time zone guard, because counts
 * and mending go by local day.
 */
#include "pet/mind/pet_memory.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/local_day.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using test::baseMs;
using test::dayMs;
using test::hourMs;

const Soul calmSoul = Soul::baseOf(Temperament::calm);

// The braces follow the field order of `MemoryOp`: moment index, time, strength. The encoded lists
// use the same order.
MemoryOp op(Moment moment, std::int64_t atMs, double strength = 1.0)
{
    return { indexOf(moment), atMs, strength };
}

TEST(LifeStage, BoundaryAges)
{
    struct Case {
        std::int64_t days;
        LifeStage stage;
    };
    // Both sides of each boundary are listed, so a shift by one day in either direction fails: 2
    // and 3, 29 and 30, 179 and 180.
    const Case cases[] = {
        { 0, LifeStage::newborn }, { 2, LifeStage::newborn }, { 3, LifeStage::young }, { 29, LifeStage::young },
        { 30, LifeStage::grown }, { 179, LifeStage::grown }, { 180, LifeStage::elder }, { 5000, LifeStage::elder },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lifeStageOf(c.days), c.stage) << c.days;
}

TEST(LocalDay, FollowsTheLocalOffset)
{
    {
        // Each zone lives in its own block so that the first guard ends before the second begins.
        const test::TimeZoneGuard zone("UTC");
        EXPECT_EQ(localDayOf(0), 0);
        EXPECT_EQ(localDayOf(dayMs - 1), 0);
        EXPECT_EQ(localDayOf(dayMs), 1);
    }
    {
        // Three hours ahead of UTC: 22:00 UTC is already tomorrow.
        const test::TimeZoneGuard zone("<+03>-3");
        // POSIX zone strings count the offset westwards, so -3 means three hours ahead. Local
        // midnight then falls at 21:00 UTC, and the day number changes exactly there.
        EXPECT_EQ(localDayOf(21 * hourMs - 1), 0);
        EXPECT_EQ(localDayOf(21 * hourMs), 1);
        EXPECT_EQ(localHourOf(22 * hourMs), 1);
    }
}

TEST(PetMemory, FirstMomentStartsAtRestingWarmthWithoutDecay)
{
    const test::TimeZoneGuard zone("UTC");
    PetMemory memory;
    memory.apply(op(Moment::call, baseMs), calmSoul, 0.4);
    EXPECT_EQ(memory.atMs, baseMs);
    // With no earlier moment there is no gap to fade over, so warmth starts at its resting value.
    // The first check ties it to the formula, the second pins the number for this soul and 0.4.
    EXPECT_DOUBLE_EQ(memory.warmth, PetMemory::restingWarmth(calmSoul, 0.4));
    EXPECT_DOUBLE_EQ(memory.warmth, 0.25);
    EXPECT_EQ(memory.count(Moment::call, localDayOf(baseMs)), 1);
}

TEST(PetMemory, BurstSharesAndRecentFade)
{
    const test::TimeZoneGuard zone("UTC");
    PetMemory memory;
    for (int i = 0; i < 10; ++i)
        memory.apply(op(Moment::tap, baseMs + i * 100), calmSoul, 0.0);
    // Each tap raises recent by one; the fading over one second is small.
    EXPECT_NEAR(memory.recent, 10.0, 0.02);
    const double recent = memory.recent;
    const Feelings later = memory.feelings(baseMs + 900 + 600'000, calmSoul, 0.0);
    (void)later;
    PetMemory copy = memory;
    // The last tap was at `baseMs + 900`, so this call comes exactly 600'000 ms later, one full
    // time constant. About 9.99 falls to about 3.68, and the tight tolerance also shows that a
    // call adds nothing to `recent`.
    copy.apply(op(Moment::call, baseMs + 900 + 600'000), calmSoul, 0.0);
    EXPECT_NEAR(copy.recent, recent / std::exp(1.0), 1e-9);
    EXPECT_EQ(memory.count(Moment::tap, localDayOf(baseMs)), 10);
}

TEST(PetMemory, SixtyDaysAwayDecaysLikeThirty)
{
    PetMemory memory;
    memory.apply(op(Moment::neglected, baseMs), calmSoul, 0.0);
    memory.apply(op(Moment::shaken, baseMs + 1), calmSoul, 0.0);
    // Without some sting to start from, the comparisons below could hold simply because both sides
    // are zero.
    ASSERT_GT(memory.sting, 0.0);
    PetMemory thirty = memory;
    PetMemory sixty = memory;
    thirty.apply(op(Moment::call, baseMs + 1 + 30 * dayMs), calmSoul, 0.0);
    sixty.apply(op(Moment::call, baseMs + 1 + 60 * dayMs), calmSoul, 0.0);
    EXPECT_DOUBLE_EQ(sixty.sting, thirty.sting);
    EXPECT_DOUBLE_EQ(sixty.grudge, thirty.grudge);
    EXPECT_DOUBLE_EQ(sixty.warmth, thirty.warmth);
    // Only the fading is limited, not the stamp. If `atMs` stopped short of the operation's time,
    // the next operation would fade over the leftover days again.
    EXPECT_EQ(sixty.atMs, baseMs + 1 + 60 * dayMs);
}

TEST(PetMemory, SulksOnceADayAndMakesUp)
{
    const test::TimeZoneGuard zone("UTC");
    Soul touchy = Soul::baseOf(Temperament::gentle);
    PetMemory memory;
    std::int64_t t = baseMs;
    // Hourly neglect has to hurt faster than the hour between fades, or this loop would not end.
    // It stops at the first operation that brings the larger of sting and grudge to 0.25, the line
    // at which a sulk is noted.
    while (std::max(memory.sting, memory.grudge) < 0.25) {
        memory.apply(op(Moment::neglected, t), touchy, 0.0);
        t += 3'600'000;
    }
    // The memory is captured by reference, so each call counts the notes as they stand at that
    // point.
    const auto countNotes = [&memory](Moment m) {
        return std::count_if(memory.notes.begin(), memory.notes.end(), [m](const MemoryNote& n) { return n.moment == indexOf(m); });
    };
    EXPECT_EQ(countNotes(Moment::sulked), 1);
    // Mending below the line and hurting again within a day adds no second sulk.
    memory.sting = memory.grudge = 0.2;
    memory.apply(op(Moment::neglected, t), touchy, 0.0);
    // One neglect must lift 0.2 back over the line, otherwise the unchanged sulk count below would
    // prove nothing.
    ASSERT_GE(std::max(memory.sting, memory.grudge), 0.25);
    EXPECT_EQ(countNotes(Moment::sulked), 1);
    // Warm moments bring it back under the line: made up.
    for (int i = 0; i < 200 && std::max(memory.sting, memory.grudge) >= 0.25; ++i)
        memory.apply(op(Moment::stroke, t + 1 + i * 1'000'000LL), touchy, 1.0);
    // The strokes are about 17 minutes apart and 200 of them span more than two days, which leaves
    // room for the daily limit on mending. The bound on the loop turns a memory that does not mend
    // into a failure here instead of a hang.
    EXPECT_LT(std::max(memory.sting, memory.grudge), 0.25);
    EXPECT_EQ(countNotes(Moment::madeUp), 1);
    // No operation named this moment: `apply` recorded it itself when the feelings crossed back
    // under the line, with a time as well as a note.
    EXPECT_NE(memory.lastTimeOf(Moment::madeUp), 0);
}

TEST(PetMemory, MendingCappedPerLocalDayAndResetTheNext)
{
    const test::TimeZoneGuard zone("UTC");
    PetMemory memory;
    // Setting the stamp by hand makes the first operation follow at a gap of zero, so neither the
    // first-moment start nor any fading mixes with the mending being measured.
    memory.atMs = baseMs;
    memory.sting = memory.grudge = 1.0;
    const std::int64_t day = localDayOf(baseMs);
    for (int i = 0; i < 400; ++i)
        memory.apply(op(Moment::played, baseMs + i), calmSoul, 1.0, true);
    EXPECT_EQ(memory.mendDay, day);
    // All 400 operations fall within half a second of one day, and their mending adds up to 0.4
    // and no further. Grudge therefore stays well above zero although it was hit with far more
    // warmth than it could need.
    EXPECT_NEAR(memory.mended, 0.4, 1e-12);
    EXPECT_GT(memory.grudge, 0.4);

    // In UTC a day number times `dayMs` is that day's midnight, so this is 01:00 on the next day.
    // Only 13 hours have passed, which shows that the allowance follows the calendar and not a
    // span of 24 hours.
    const std::int64_t tomorrow = (day + 1) * dayMs + hourMs;
    memory.apply(op(Moment::played, tomorrow), calmSoul, 1.0, true);
    EXPECT_EQ(memory.mendDay, day + 1);
    // The allowance starts again from zero, so one play leaves it strictly between nothing and the
    // full 0.4.
    EXPECT_GT(memory.mended, 0.0);
    EXPECT_LT(memory.mended, 0.4);
}

TEST(PetMemory, RemoteOperationMovesStateLikeALocalOneWithoutTheLog)
{
    PetMemory local;
    PetMemory remote;
    const MemoryOp ops[] = { op(Moment::thrown, baseMs), op(Moment::stroke, baseMs + 5'000), op(Moment::keepsake, baseMs + 9'000, 3) };
    for (const MemoryOp& o : ops) {
        local.apply(o, calmSoul, 0.3);
        // The last argument marks the operation as coming from elsewhere: it moves the state but
        // is not logged.
        remote.apply(o, calmSoul, 0.3, true);
    }
    EXPECT_EQ(local.log.size(), 3u);
    EXPECT_TRUE(remote.log.empty());
    // The log is the one part meant to differ. Evening it out lets the equality below cover
    // everything else in the memory.
    remote.log = local.log;
    EXPECT_EQ(remote, local);
}

TEST(PetMemory, LogKeepsFourteenDaysOfValidMoments)
{
    PetMemory memory;
    memory.apply(op(Moment::tap, baseMs), calmSoul, 0.0);
    // Moment 99 does not exist, so it must leave no trace in the log.
    memory.apply({ 99, baseMs + 1, 1.0 }, calmSoul, 0.0);
    memory.apply(op(Moment::tap, baseMs + 14 * dayMs), calmSoul, 0.0);
    // At exactly 14 days the first tap is still kept. One millisecond later it goes, and the two
    // newer taps remain.
    EXPECT_EQ(memory.log.size(), 2u);
    memory.apply(op(Moment::tap, baseMs + 14 * dayMs + 1), calmSoul, 0.0);
    ASSERT_EQ(memory.log.size(), 2u);
    EXPECT_EQ(memory.log.front().atMs, baseMs + 14 * dayMs);
}

TEST(PetMemory, ChosenStretchAgeAndGrowth)
{
    PetMemory memory;
    // Releasing a pet that was not chosen must change nothing, not even a stamp.
    memory.released(baseMs);
    EXPECT_EQ(memory, PetMemory {});

    memory.chosen(baseMs);
    // Choosing an already chosen pet carries the stretch on instead of restarting it. Here it
    // notices that the age has passed three days and notes the growth, with the new stage as the
    // note's value.
    memory.chosen(baseMs + 3 * dayMs);
    ASSERT_EQ(memory.notes.size(), 1u);
    EXPECT_EQ(memory.notes[0], (MemoryNote { baseMs + 3 * dayMs, indexOf(Moment::grew), static_cast<int>(LifeStage::young) }));
    EXPECT_EQ(memory.ageDaysAt(baseMs + 4 * dayMs), 4);
    // A release can also arrive as an operation with a reserved moment number. The five days of
    // the stretch move into `livedMs` and `chosenAt` returns to zero, so the age stands still at 5
    // however late it is asked for.
    memory.apply({ MemoryOp::releasedMoment, baseMs + 5 * dayMs, 1.0 }, calmSoul, 0.0);
    EXPECT_EQ(memory.livedMs, 5 * dayMs);
    EXPECT_EQ(memory.chosenAt, 0);
    EXPECT_EQ(memory.ageDaysAt(baseMs + 50 * dayMs), 5);
    EXPECT_EQ(memory.feelings(baseMs + 50 * dayMs, calmSoul, 0.0).stage, LifeStage::young);

    // Chosen again on a clock behind the release: the days up to it are not lived twice.
    memory.chosen(baseMs + 2 * dayMs);
    // The new stretch counts from the release at day 5, not from the claimed day 2. That gives 5 +
    // 1 = 6 days; counting from day 2 would give 5 + 4 = 9.
    EXPECT_EQ(memory.ageDaysAt(baseMs + 6 * dayMs), 6);
}

// A clock that was ahead for a while, then right again: the time it claimed was never
// lived, and the stamps it left would hold the age up, keep moments from being
// remembered and feelings from fading until then. Within the clock's slack nothing is
// taken back.
TEST(PetMemory, StampsAheadOfTheClockAreTakenBackOnceItIsRight)
{
    constexpr std::int64_t tenYears = 3650 * dayMs;
    constexpr std::int64_t hour = dayMs / 24;
    struct Case {
        const char* name;
        std::int64_t aheadBy;
        bool released;
        // When the clock is right again, after the start.
        std::int64_t rightAfter;
        std::int64_t ageDays;
        // Where the stretch was last seen and the moment last happened afterwards.
        std::int64_t seenAfter;
    };
    // The first two cases leave stamps years past the right time, which must be pulled back to day
    // 2. In the last one they are only 30 minutes ahead when the clock is right, so they stay at
    // the full hour.
    const Case cases[] = {
        { "ten years ahead while chosen", tenYears, false, 2 * dayMs, 2, 2 * dayMs },
        { "ten years ahead when released", tenYears, true, 2 * dayMs, 2, 2 * dayMs },
        { "an hour ahead", hour, false, hour / 2, 0, hour },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PetMemory memory;
        memory.chosen(baseMs);
        // A burst of taps: each counts as a recent moment that fades over ten minutes.
        for (int i = 0; i < 8; ++i)
            memory.apply(op(Moment::tap, baseMs + c.aheadBy), calmSoul, 0.0);
        memory.apply(op(Moment::stroke, baseMs + c.aheadBy), calmSoul, 0.0);
        // Writes carry a stamp from the same clock, so it is set by hand to check that it is taken
        // back with the rest.
        memory.writes = baseMs + c.aheadBy;
        memory.chosen(baseMs + c.aheadBy);
        if (c.released)
            memory.released(baseMs + c.aheadBy);
        // Chosen again before the clock is known to be right: nothing is taken back yet,
        // as the clock might be behind.
        if (!c.released) {
            memory.chosen(baseMs + c.rightAfter);
            EXPECT_EQ(memory.seenAt, baseMs + c.aheadBy);
        }
        // Taking back comes before choosing, so that the stretch carries on from corrected stamps.
        // In the released case the ten years already banked as lived time must shrink to two days
        // as well.
        memory.takeBackFuture(baseMs + c.rightAfter);
        memory.chosen(baseMs + c.rightAfter);
        EXPECT_EQ(memory.ageDaysAt(baseMs + c.rightAfter), c.ageDays);
        EXPECT_EQ(memory.seenAt, baseMs + c.seenAfter);
        EXPECT_EQ(memory.lastTimeOf(Moment::stroke), baseMs + c.seenAfter);
        EXPECT_EQ(memory.atMs, baseMs + c.seenAfter);
        EXPECT_EQ(memory.writes, baseMs + c.seenAfter);
        // The moments count on the day they are taken back to, and other devices replay
        // them from then.
        const std::int64_t day = PetMemory::localDay(baseMs + c.seenAfter);
        EXPECT_EQ(memory.count(Moment::tap, day), 8);
        // The map is ordered by day, so its last key shows that no later day is left behind.
        EXPECT_EQ(memory.days.rbegin()->first, day);
        for (const MemoryOp& logged : memory.log)
            EXPECT_EQ(logged.atMs, baseMs + c.seenAfter);
        // An hour on, the burst has faded: only the new tap counts as recent.
        memory.apply(op(Moment::tap, baseMs + c.seenAfter + hourMs), calmSoul, 0.0);
        // Six time constants have passed, so eight taps shrink to 8 / e^6, about 0.02, and the new
        // one makes about 1.02. A stamp still ahead would have allowed no fading.
        EXPECT_LT(memory.recent, 1.1);
    }
}

// A day holds no more moments than a pet lives through, whatever days ahead it takes back;
// and an operation logged once the clock is back takes the log's operations back to it,
// as no other device takes in a copy that logs moments it has not lived yet.
TEST(PetMemory, WhatAClockAheadLeftIsTakenBackWithinWhatADayHolds)
{
    const test::TimeZoneGuard zone("UTC");
    PetMemory memory;
    memory.apply(op(Moment::tap, baseMs), calmSoul, 0.0);
    memory.days[PetMemory::localDay(baseMs) + 40] = { PetMemory::mostMomentsADay - 1, 7 };
    memory.days[PetMemory::localDay(baseMs) + 41] = { 5 };
    memory.takeBackFuture(baseMs);
    ASSERT_EQ(memory.days.size(), 1u);
    // The limit covers the whole day, not each moment. The one real tap plus `mostMomentsADay - 1`
    // fill it, so the 7 of the next moment and the 5 taps from the later day find no room.
    EXPECT_EQ(memory.days.begin()->second, (std::vector<std::int64_t> { PetMemory::mostMomentsADay, 0 }));

    const std::int64_t ahead = baseMs + 40 * dayMs;
    memory.apply(op(Moment::stroke, ahead), calmSoul, 0.0);
    memory.apply(op(Moment::stroke, ahead + 1), calmSoul, 0.0);
    memory.apply(op(Moment::tap, baseMs + hourMs), calmSoul, 0.0);
    // The first stroke, 40 days on, pushed the original tap out of the 14-day log. That leaves two
    // strokes and this new tap, all stamped with the new tap's time.
    ASSERT_EQ(memory.log.size(), 3u);
    for (const MemoryOp& logged : memory.log)
        EXPECT_EQ(logged.atMs, baseMs + hourMs);
}

TEST(PetMemory, EncodesVersionOneInKeyOrderAndReadsBack)
{
    const test::TimeZoneGuard zone("UTC");
    PetMemory memory;
    memory.apply(op(Moment::tap, baseMs), calmSoul, 0.0);
    memory.apply(op(Moment::grew, baseMs + 1, 2), calmSoul, 0.0);
    memory.days[5] = { 0, 0, 0 };
    const std::string text = memory.encode();
    EXPECT_EQ(text.substr(0, 7), R"({"v":1,)");
    const char* keys[] = { "\"at\"", "\"s\"", "\"g\"", "\"w\"", "\"b\"", "\"md\"", "\"m\"", "\"l\"", "\"f\"", "\"se\"",
        "\"wr\"", "\"d\"", "\"n\"", "\"fi\"", "\"la\"", "\"lg\"" };
    // Each key must be found after the one before it. The quotes are part of the search, so "s"
    // cannot match inside "se".
    std::size_t last = 0;
    for (const char* key : keys) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_NE(text.find(R"("s":0.0)"), std::string::npos);
    // Trailing zero counts are not written, so a day of nothing but zeros is stored as its number
    // alone.
    EXPECT_NE(text.find("[5]"), std::string::npos);
    EXPECT_NE(text.find(R"([0,1699963200000,1.0])"), std::string::npos);

    const auto decoded = PetMemory::decode(text);
    ASSERT_TRUE(decoded);
    PetMemory expected = memory;
    // Such a day reads back with an empty list, so the expected copy has to lose its three zeros
    // before comparing.
    expected.days[5].clear();
    EXPECT_EQ(*decoded, expected);
}

TEST(PetMemory, DecodeLosesOnlyWhatIsDamaged)
{
    EXPECT_FALSE(PetMemory::decode(""));
    EXPECT_FALSE(PetMemory::decode("[1,2]"));
    EXPECT_FALSE(PetMemory::decode("{broken"));

    // The pieces join into one JSON text in which good and damaged entries sit side by side.
    const auto memory = PetMemory::decode(
        R"({"v":1,"at":"soon","s":0.5,"w":2.5,"l":12.7,)"
        R"("d":[[10,1,2],["x"],[],[11,0,3]],)"
        R"("n":[[5,17],[6],[7,19,2,9]],)"
        R"("fi":[[0,100],[1]],"la":{"0":1},)"
        R"("lg":[[0,100],[1,200,0.5],[2,"x"],[3,300,null]]})");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->atMs, 0);
    EXPECT_DOUBLE_EQ(memory->sting, 0.5);
    // A level above one is clamped to 1.0, while a wrong type, as for "at", falls back to the
    // default.
    EXPECT_DOUBLE_EQ(memory->warmth, 1.0);
    EXPECT_EQ(memory->livedMs, 12);
    EXPECT_EQ(memory->days.size(), 2u);
    EXPECT_EQ(memory->count(Moment::stroke, 10), 2);
    EXPECT_EQ(memory->count(Moment::stroke, 11), 3);
    // A note needs a time and a moment: the missing value reads as 0, the entry holding only 6 is
    // dropped, and the extra 9 is ignored.
    EXPECT_EQ(memory->notes, (std::vector<MemoryNote> { { 5, 17, 0 }, { 7, 19, 2 } }));
    EXPECT_EQ(memory->firstAt.size(), 1u);
    EXPECT_TRUE(memory->lastAt.empty());
    // A missing strength means 1.0, but one that is present and not a number drops the operation.
    EXPECT_EQ(memory->log, (std::vector<MemoryOp> { { 0, 100, 1.0 }, { 1, 200, 0.5 } }));
}

TEST(PetMemory, DecodeRangeChecksStoredIntegers)
{
    const auto memory = PetMemory::decode(
        R"({"at":9223372036854775807,"md":-9223372036854775808,"l":-5,"f":1e18,"se":100,"wr":9223372036854775807,)"
        R"("d":[[10,1,9223372036854775807,"x",2,5],[-9223372036854775808,1],[9223372036854775807,1]],)"
        R"("n":[[9223372036854775807,1],[5,1,-9223372036854775808],[6,1,3]],)"
        R"("fi":[[0,-1],[1,9223372036854775807],[2,50]],)"
        R"("lg":[[0,9223372036854775807],[1,200]]})");
    ASSERT_TRUE(memory);
    // Out-of-range times read as unset instead of being clamped, since a stamp near the integer
    // limit would overflow in later arithmetic.
    EXPECT_EQ(memory->atMs, 0);
    EXPECT_EQ(memory->mendDay, 0);
    EXPECT_EQ(memory->livedMs, 0);
    EXPECT_EQ(memory->chosenAt, 0);
    EXPECT_EQ(memory->seenAt, 100);
    EXPECT_EQ(memory->writes, 0);
    // One wrong-typed or out-of-range count loses only itself, not the day's other counts.
    ASSERT_EQ(memory->days.size(), 1u);
    // A count's place in the list is its moment index, so bad counts become zeros instead of being
    // removed. Otherwise 2 and 5 would slide onto other moments.
    EXPECT_EQ(memory->days.at(10), (std::vector<std::int64_t> { 1, 0, 0, 2, 5 }));
    EXPECT_EQ(memory->notes, (std::vector<MemoryNote> { { 6, 1, 3 } }));
    EXPECT_EQ(memory->firstAt, (std::vector<std::pair<std::int64_t, std::int64_t>> { { 2, 50 } }));
    EXPECT_EQ(memory->log, (std::vector<MemoryOp> { { 1, 200, 1.0 } }));
}

TEST(PetMemory, CountsOverDaysAndDayFeelings)
{
    PetMemory memory;
    memory.days[10] = { 2 };
    memory.days[12] = { 1, 4 };
    memory.days[13] = { 0, 0, 0, 0, 3, 0, 0, 0, 0, 1 };
    // The span counts back from day 12 and includes it: three days cover 10 to 12 and give 2 + 1,
    // two days cover 11 and 12 and give 1. Day 11 has no entry and adds nothing.
    EXPECT_EQ(memory.countOver(Moment::tap, 12, 3), 3);
    EXPECT_EQ(memory.countOver(Moment::tap, 12, 2), 1);
    EXPECT_EQ(memory.count(Moment::played, 12), 0);

    Feelings feelings;
    feelings.warmth = 0.3;
    feelings.hurt = 0.2;
    const test::TimeZoneGuard zone("UTC");
    const DayFeelings day = DayFeelings::of(memory, feelings, 13 * dayMs + hourMs, 0.7);
    // Three throws stored at index 4 are weighted and passed through 1 - e^-x, so roughness climbs
    // towards one without passing it. The single moment at index 9 gives fun of about 0.22 the
    // same way.
    EXPECT_DOUBLE_EQ(day.roughness, 1 - std::exp(-0.25 * 3 * traitsOf(Moment::thrown).hurtWeight));
    EXPECT_DOUBLE_EQ(day.fun, 1 - std::exp(-0.25));
    EXPECT_EQ(day.warmth, 0.3);
    EXPECT_EQ(day.hurt, 0.2);
    EXPECT_EQ(day.energy, 0.7);
}

TEST(MemoryOp, ListsReadLeniently)
{
    EXPECT_EQ(MemoryOp::decodeList(R"([[1,2],[3,4,0.5],["a",1],[5],[6,7,"x"],[8.9,9.9,2]])"),
        (std::vector<MemoryOp> { { 1, 2, 1.0 }, { 3, 4, 0.5 }, { 8, 9, 2.0 } }));
    EXPECT_TRUE(MemoryOp::decodeList("nope").empty());
    // Negative moment numbers must survive encoding, and the strength is written out even when it
    // is the default.
    EXPECT_EQ(MemoryOp::encodeList({ { -2, 5, 1.0 } }), "[[-2,5,1.0]]");
}

}
}
