/*
 * Checks the errands on which a pet walks off the side of the screen, stays away and returns with
 * a find. Free functions tell from the stored log whether an errand is due, which side is free and
 * where a find stands; Errands then plays the trip on a fake desk that records looks, gestures,
 * lines and sounds. A trip goes from start to the edge, a look back, the time out of sight, the
 * walk in and the find, and the log is written as the pet disappears. Time passes when a test runs
 * the desk or advances its clock, so limits can be met to the millisecond.
 */
#include "pet/desk/habits/errands.h"

#include "pet/mind/finds.h"
#include "tests/support/fake_behaviour_desk.h"
#include "tests/support/temp_engine_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pemmo {
namespace {

// 02:00 UTC on local day 19676.
constexpr std::int64_t dayMs = 86'400'000;
constexpr std::int64_t today = 19'676;
// At this early hour, three hours ago is 23:00 of the day before, so a test can have a new day and
// the full gap at once.
constexpr std::int64_t now = today * dayMs + 7'200'000;
constexpr std::int64_t hourMs = 3'600'000;

TEST(Errands, TheLogKeepsDayCountAndTimeAndReadsBadTextAsNothing)
{
    struct Case {
        std::optional<std::string> text;
        ErrandLog log;
    };
    // The text must have exactly three fields, or the whole log is empty. Within three, a field
    // that is not a plain whole number in range reads as 0 on its own: the space in "1, 2,3" costs
    // just the count, and in the row with -1 and the twenty-digit number the 5 between them
    // survives.
    const Case cases[] = {
        { "19675,2,1700000000000", { 19675, 2, 1'700'000'000'000 } },
        { std::nullopt, {} },
        { "", {} },
        { "1,2", {} },
        { "1,2,3,4", {} },
        { "a,2,3", { 0, 2, 3 } },
        { "1, 2,3", { 1, 0, 3 } },
        { "-1,5,99999999999999999999", { 0, 5, 0 } },
        { "1,2,3.5", { 1, 2, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrandLog::decode(c.text), c.log) << c.text.value_or("(none)");
    EXPECT_EQ((ErrandLog { 19675, 2, 1'700'000'000'000 }.encode()), "19675,2,1700000000000");
}

TEST(Errands, DueAfterTwentyMinutesThreeHoursApartAtMostTwiceADay)
{
    // The log counts local days, so the zone is fixed; in UTC the day is simply the time divided
    // by dayMs.
    const test::TimeZoneGuard utc("UTC");
    const auto log = [](std::int64_t day, int count, std::int64_t lastMs) {
        return std::to_string(day) + "," + std::to_string(count) + "," + std::to_string(lastMs);
    };
    // 20:00 of the same day.
    const std::int64_t evening = today * dayMs + 20 * hourMs;
    struct Case {
        std::optional<std::string> text;
        std::int64_t nowMs;
        std::int64_t runMs;
        bool due;
    };
    // Both limits include their own value: a run of 1,200,000 ms is due and 1,199,999 is not, and
    // a gap of exactly three hours will do. Yesterday's count of 2 no longer holds today, but its
    // time still does, so the last row fails by 1 ms. A log that cannot be read counts as none.
    const Case cases[] = {
        { std::nullopt, now, 1'199'999, false },
        { std::nullopt, now, 1'200'000, true },
        { "garbage", now, 2 * hourMs, true },
        { log(today, 2, evening - 5 * hourMs), evening, 2 * hourMs, false }, // two today
        { log(today, 1, evening - 5 * hourMs), evening, 2 * hourMs, true },
        { log(today, 1, evening - hourMs), evening, 2 * hourMs, false }, // an hour ago
        { log(today - 1, 2, now - 3 * hourMs), now, 2 * hourMs, true }, // a new day, 3 hours on
        { log(today - 1, 2, now - 3 * hourMs + 1), now, 2 * hourMs, false },
    };
    // The third argument is a start time, so the row's run length is taken off its now.
    for (const Case& c : cases)
        EXPECT_EQ(errandDue(c.text, c.nowMs, c.nowMs - c.runMs), c.due) << c.text.value_or("(none)") << " " << c.runMs;
}

TEST(Errands, TheSideIsTheNearerOneWithNoScreenBeyondIt)
{
    const DeskRect main { 0, 0, 1600, 1000 };
    const DeskRect left { -1600, 0, 1600, 1000 };
    const DeskRect right { 1600, 0, 1600, 1000 };
    const DeskRect farLeft { -3000, 0, 1000, 1000 }; // 1.3 sizes beyond the left edge is free
    struct Case {
        std::vector<DeskRect> screens;
        double x;
        std::optional<int> side;
    };
    // The pet's centre decides: x 750 plus half its size is 800, the middle of 1600. The spot
    // beyond the left edge is x -130, which lies inside the left screen but well clear of farLeft,
    // whose right edge is at -2000. Without screens a side is still chosen.
    const Case cases[] = {
        { { main }, 200, -1 },
        { { main }, 1200, 1 },
        { { main }, 750, 1 }, // exactly in the middle counts as right
        { { main, left }, 200, 1 },
        { { main, right }, 1200, -1 },
        { { main, left, right }, 200, std::nullopt },
        { { main, farLeft }, 200, -1 },
        { {}, 200, -1 },
    };
    for (const Case& c : cases) {
        test::FakeBehaviourDesk desk;
        desk.roam().room.areas = c.screens;
        desk.roam().put(c.x, 400);
        EXPECT_EQ(errandSide(desk.roam()), c.side) << c.screens.size() << " screens, x " << c.x;
    }
}

TEST(Errands, AFindStandsBeyondTheBodysReachOnItsSide)
{
    test::FakeBehaviourDesk desk;
    desk.roam().put(300, 400); // centre (350, 450), size 100: reach 50 and k = 17 by default
    EXPECT_EQ(findPoint(desk.roam(), 1), (DeskPoint { 350 + 50 + 18.7, 450 + 50 - 6.8 }));
    EXPECT_EQ(findPoint(desk.roam(), -1), (DeskPoint { 350 - 50 - 18.7, 450 + 50 - 6.8 }));
    // Four different reaches show which are used: the first to the left, 350 - 30 - 18.7 = 301.3,
    // and the fourth below, 450 + 20 - 6.8 = 463.2. The offsets 18.7 and 6.8 do not change with
    // the reach.
    desk.roam().room.reach = std::array<double, 4> { 30, 40, 60, 20 };
    EXPECT_EQ(findPoint(desk.roam(), -1), (DeskPoint { 350 - 30 - 18.7, 450 + 20 - 6.8 }));
}

// A pet on one screen, 300 points from its left edge.
class ErrandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a store that is not ready.
        ASSERT_TRUE(prefs.isReady());
        desk.roam().room.areas = { { 0, 0, 1600, 1000 } };
        desk.roam().put(300, 400);
    }

    // Starts an errand away for 300 s and runs the desk until the pet is out of sight.
    void goAway()
    {
        ASSERT_TRUE(errands.start(300'000));
        // The limit of 100 rounds, ten seconds, turns a pet that never leaves into a failure
        // instead of an endless loop.
        for (int i = 0; i < 100 && !errands.offScreen(); ++i)
            desk.run(100);
        ASSERT_TRUE(errands.offScreen());
    }

    // The order of these members matters, since C++ builds them from top to bottom and destroys
    // them in reverse: the desk takes a pointer to the store in prefs, and errands refers to the
    // desk.
    const test::TimeZoneGuard utc { "UTC" };
    test::TempEnginePrefs prefs;
    test::FakeBehaviourDesk desk { now, &prefs.store() };
    Errands errands { desk, now - 2 * hourMs };
};

TEST_F(ErrandsTest, AnErrandWalksOffStaysAwayAndComesBackWithAFind)
{
    desk.script = { 0.25 }; // the pick of the find
    ASSERT_TRUE(errands.start(300'000));
    EXPECT_TRUE(errands.onErrand());
    EXPECT_EQ(errands.side(), -1);
    EXPECT_EQ(desk.roam().motion(), RoamMotion::travel);

    // At the edge it looks back into the screen, then walks off beyond it.
    desk.run(3000);
    ASSERT_FALSE(desk.looks.empty());
    EXPECT_EQ(desk.looks.front().ms, 1100);
    // The pet leaves on the left, so a positive x looks back into the screen.
    EXPECT_DOUBLE_EQ(desk.looks.front().x, 0.9);
    for (int i = 0; i < 50 && !errands.offScreen(); ++i)
        desk.run(100);
    ASSERT_TRUE(errands.offScreen());
    EXPECT_TRUE(desk.roam().isOffStage());
    // 1.3 sizes of 100 beyond the edge at 0.
    EXPECT_DOUBLE_EQ(desk.roam().x(), -130);
    EXPECT_EQ(desk.hostTold, 1) << "the hot rectangle goes off screen at once";
    const ErrandLog stored = ErrandLog::decode(prefs.store().getText("deskErrands"));
    EXPECT_EQ(stored.day, today);
    EXPECT_EQ(stored.count, 1);
    EXPECT_GT(stored.lastMs, now + 1100) << "when it went out of sight";
    EXPECT_LE(stored.lastMs, desk.nowMs());

    // It stays away for the whole time, then walks in to 0.6 sizes inside the edge.
    const std::int64_t gone = desk.nowMs();
    // One second short of the 300, and gone was read at most 100 ms after the pet disappeared, so
    // it must still be away.
    desk.run(299'000);
    EXPECT_TRUE(errands.offScreen());
    // The rest of the wait and the walk back in both fall within this loop.
    for (int i = 0; i < 100 && errands.onErrand(); ++i)
        desk.run(100);
    EXPECT_FALSE(errands.onErrand());
    EXPECT_GE(desk.nowMs() - gone, 300'000);
    EXPECT_FALSE(desk.roam().isOffStage());
    EXPECT_DOUBLE_EQ(desk.roam().x(), 60);
    EXPECT_EQ(desk.clockRestarts, 1);

    // The find stands in front of it, enters the finds and the diary, and is talked about.
    ASSERT_TRUE(errands.shownFind());
    const std::string id = errands.shownFind()->id;
    // Side 1 and not the -1 it left by: it came in from the left edge, so the free space is on its
    // right.
    EXPECT_EQ(errands.shownFind()->point, findPoint(desk.roam(), 1));
    EXPECT_TRUE(desk.kept.finds.have().contains(id));
    EXPECT_EQ(desk.kept.diary.entries().back().text, "find:" + id);
    EXPECT_NE(std::find(desk.gestures.begin(), desk.gestures.end(), EyeGesture::happy), desk.gestures.end());
    EXPECT_EQ(desk.moments, (std::vector<Moment> { Moment::errand }));
    EXPECT_EQ(desk.sounds, (std::vector<std::string> { "found" }));
    EXPECT_GE(desk.keeps, 1);
    // The line follows a little after the find appears, so the desk has to run on first.
    desk.run(2000);
    ASSERT_EQ(desk.lines.size(), 1u);
    EXPECT_NE(desk.lines.front().text.find(std::string(findById(id).emoji)), std::string::npos);
    EXPECT_EQ(desk.roam().motion(), RoamMotion::rest);
    EXPECT_FALSE(desk.hasAfterRest());

    // A find stays for 30 s from its own time, and the thirtieth second itself already drops it.
    errands.dropOldFind(errands.shownFind()->atMs + 29'999);
    EXPECT_TRUE(errands.shownFind());
    errands.dropOldFind(errands.shownFind()->atMs + 30'000);
    EXPECT_FALSE(errands.shownFind());
}

TEST_F(ErrandsTest, ACancelWhileAwayPutsThePetBackAndItsReturnNeverComes)
{
    goAway();
    errands.cancel();
    EXPECT_FALSE(errands.onErrand());
    EXPECT_FALSE(errands.offScreen());
    EXPECT_FALSE(desk.roam().isOffStage());
    EXPECT_EQ(desk.roam().x(), 0) << "the nearest spot wholly on a screen";
    // Well past the 300 s of the errand, so a return still waiting would have fired and shown a
    // find.
    desk.run(400'000);
    EXPECT_FALSE(errands.shownFind());
    EXPECT_TRUE(desk.gestures.empty());
    // The seven characters are "19676,1"; the time behind them is left out because it depends on
    // when the pet crossed the edge.
    EXPECT_EQ(prefs.store().getText("deskErrands")->substr(0, 7), std::to_string(today) + ",1") << "the log keeps it";
}

TEST_F(ErrandsTest, TheErrandEndsAtTheEdgeWhenTheLeashWentOnOrThePetIsHeld)
{
    for (const bool leash : { true, false }) {
        test::FakeBehaviourDesk other { now, nullptr };
        other.roam().room.areas = { { 0, 0, 1600, 1000 } };
        other.roam().put(300, 400);
        Errands walk { other, now - 2 * hourMs };
        ASSERT_TRUE(walk.start(300'000));
        // The change comes after the errand has begun, so it has to be noticed on the way, before
        // the pet goes beyond the edge.
        other.run(1500);
        (leash ? other.isLeashOn : other.isInCall) = true;
        const int wandersBefore = other.wanders;
        other.run(3000);
        EXPECT_FALSE(walk.onErrand()) << leash;
        EXPECT_FALSE(other.roam().isOffStage());
        EXPECT_EQ(other.roam().x(), 0);
        EXPECT_EQ(other.wanders, wandersBefore + 1) << "it wanders on";
    }
}

TEST_F(ErrandsTest, NoErrandWithScreensOnBothSides)
{
    desk.roam().room.areas = { { 0, 0, 1600, 1000 }, { -1600, 0, 1600, 1000 }, { 1600, 0, 1600, 1000 } };
    EXPECT_FALSE(errands.start(300'000));
    EXPECT_FALSE(errands.onErrand());
    EXPECT_EQ(desk.roam().motion(), RoamMotion::rest);
}

TEST_F(ErrandsTest, AwayFourToTenMinutes)
{
    // The result is 240,000 + 360,000 * draw with the fraction cut off: 0.999999 gives 599,999.64
    // and so 599,999, just short of ten minutes.
    desk.script = { 0, 0.999999 };
    EXPECT_EQ(errands.awayFor(), 240'000);
    EXPECT_EQ(errands.awayFor(), 599'999);
}

TEST_F(ErrandsTest, AfterAnAbsenceThePetLaysOutWhatItFoundAndAtMostThree)
{
    // Two finds of errands while the user was away, one from before.
    desk.kept.finds.add("letter", now - 5 * dayMs);
    desk.kept.finds.add("fourLeaf", now - dayMs);
    desk.kept.finds.add("iceCube", now - hourMs);
    // Two errands in an absence of two days. fourLeaf and iceCube fall within it and letter does
    // not, so there is room for one more among the three and the second errand adds nothing.
    errands.layOutFinds(2, 2 * dayMs);
    ASSERT_TRUE(errands.shownFind());
    EXPECT_EQ(desk.kept.finds.recent().size(), 4u) << "one new find makes three";
    const std::string added = desk.kept.finds.recent().back().id;
    EXPECT_EQ(errands.shownFind()->id, added);
    EXPECT_EQ(errands.shownFind()->point, findPoint(desk.roam(), 1)) << "toward the screen's middle";
    desk.run(1000);
    ASSERT_EQ(desk.lines.size(), 1u);
    // The oldest comes first and the new one last; letter is left out.
    EXPECT_EQ(desk.lines.front().text, "🎁 " + std::string(findById("fourLeaf").emoji) + " "
            + std::string(findById("iceCube").emoji) + " " + std::string(findById(added).emoji));
    EXPECT_TRUE(desk.lines.front().interrupt);

    // No errands and no finds from the absence: nothing is shown and no sound is made.
    test::FakeBehaviourDesk quiet { now, nullptr };
    Errands none { quiet, now };
    none.layOutFinds(0, 2 * dayMs);
    EXPECT_FALSE(none.shownFind());
    EXPECT_TRUE(quiet.sounds.empty());
}

TEST_F(ErrandsTest, ARevisitComesAtMostOncePerTwentyHoursAndNeverOverAShownFind)
{
    desk.kept.finds.add("letter", now - 3 * dayMs);
    ASSERT_TRUE(errands.revisitFind());
    EXPECT_EQ(errands.shownFind()->id, "letter");
    EXPECT_EQ(desk.kept.revisitAt, now);
    EXPECT_FALSE(errands.revisitFind()) << "a find is shown";
    desk.run(4000);
    EXPECT_EQ(desk.roam().motion(), RoamMotion::travel) << "it hops by its find";
    EXPECT_EQ(desk.lines.size(), 1u);
    // A time 30 s ahead drops the find without moving the clock, so the refusal below cannot come
    // from a find still shown.
    errands.dropOldFind(desk.nowMs() + 30'000);
    // With the 4 s already run, this stops one second short of 20 hours after the first visit; the
    // next 5 s pass the limit.
    desk.clock.advance(20 * hourMs - 5000);
    EXPECT_FALSE(errands.revisitFind());
    desk.clock.advance(5000);
    EXPECT_TRUE(errands.revisitFind());
}

}
}
