/*
 * Checks what a pet does on its leash: the turns it takes instead of wandering, the intro when the
 * leash goes on, the reeling in, the shows on demand and the batting of the rope. LeashBehaviours
 * acts on a fake desk with scripted draws that records looks, gestures and lines, while the roam
 * holds the resulting motion. A turn that returns false leaves the pet to wander; one that returns
 * true was used up, and may open a quiet window that later turns respect. Delays are tested by
 * running the desk to just before and just after the expected moment.
 */
#include "pet/desk/habits/leash_behaviours.h"

#include "pet/mind/chatter.h"
#include "tests/support/fake_behaviour_desk.h"
#include "tests/support/temp_engine_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace pemmo {
namespace {

constexpr std::int64_t start = 1'700'000'000'000;
// Eight minutes, used as the time already spent on the leash where a test wants a warmed pet.
constexpr std::int64_t warmMs = 480'000;

// A pet 236 points right of a peg on the left edge of a 1600 x 1000 screen, on a leash of
// 550 put on that long before the start, or with the leash off.
struct Leashed {
    explicit Leashed(std::optional<std::int64_t> sinceAgoMs, PrefsStore* prefs = nullptr)
        : desk(start, prefs)
    {
        desk.roam().room.areas = { { 0, 0, 1600, 1000 } };
        desk.roam().put(200, 450);
        // Comes after the screen and the place are set, because restore measures the pet against
        // the leash at once and may reel it in. The length 0.55 becomes 550 points on this screen
        // of height 1000.
        leash.restore(sinceAgoMs.has_value(), std::string("left"), 0.55, start - sinceAgoMs.value_or(0));
    }
    bool has(EyeGesture gesture) const
    {
        return std::find(desk.gestures.begin(), desk.gestures.end(), gesture) != desk.gestures.end();
    }

    // Declared before leash, which is built on it and so needs it to exist first.
    test::FakeBehaviourDesk desk;
    LeashBehaviours leash { desk };
};

// What a wander turn did, told by its traces: its quiet window, its first look and motion.
std::string turnOutcome(Leashed& pet)
{
    const bool used = pet.leash.turn();
    if (!used)
        return "wander";
    const std::int64_t quiet = pet.leash.quietUntilMs() - start;
    const bool moves = pet.desk.roam().motion() != RoamMotion::rest;
    const std::int64_t look = pet.desk.looks.empty() ? 0 : pet.desk.looks.front().ms;
    // Two outcomes leave no quiet window: a mope, known by its look of 3.5 s, and a stay. Motion
    // here fits neither, and the "?" then makes the comparison of shares fail.
    if (quiet <= 0)
        return look == 3500 ? "mope" : moves ? "?" : "stay";
    // A tug is quiet for 900 ms per lunge and 5000 more: 6800 for two lunges, 5900 for one.
    if (quiet == 6800 || quiet == 5900)
        return "tug";
    if (quiet == 9000)
        return "strain";
    // Sniff and arc are quiet for the same time, so the length of the look tells them apart.
    if (quiet == 12000)
        return look == 7000 ? "sniff" : "arc";
    if (quiet == 8000)
        return "sit";
    if (quiet == 7000)
        return "bat";
    return "?";
}

TEST(LeashBehaviours, TurnOddsFollowWarmth)
{
    struct Case {
        std::int64_t sinceAgoMs;
        std::map<std::string, int> shares; // in hundredths
    };
    // In the warm row 55 of 100 first draws give a behaviour, and the five kinds share these
    // evenly, 11 each.
    const Case cases[] = {
        { 0, { { "mope", 30 }, { "tug", 20 }, { "stay", 30 }, { "wander", 20 } } },
        { warmMs, { { "strain", 11 }, { "sniff", 11 }, { "sit", 11 }, { "bat", 11 }, { "arc", 11 }, { "wander", 45 } } },
    };
    for (const Case& c : cases) {
        std::map<std::string, int> seen;
        // Every first draw in steps of 1/100, and for each every one of the five kinds.
        for (int i = 0; i < 100; ++i) {
            for (int j = 0; j < 5; ++j) {
                Leashed pet(c.sinceAgoMs);
                // Values from the middle of each step, such as 0.005 or 0.1, stay off the borders
                // between two outcomes.
                pet.desk.script = { (i + 0.5) / 100, (j + 0.5) / 5, 0.9 };
                ++seen[turnOutcome(pet)];
            }
        }
        // Five pets ran per first draw, so dividing by five gives hundredths: 55 first draws with
        // one strain each make 55 strains, a share of 11.
        for (auto& [outcome, count] : seen)
            count /= 5;
        EXPECT_EQ(seen, c.shares) << "since " << c.sinceAgoMs;
    }
}

TEST(LeashBehaviours, AChattyPetSaysALineFromTheWarmEndAfterABehaviour)
{
    Leashed pet(warmMs);
    // The last draw picks the line. For this warm pet it is squeezed into the upper half: 0.99 *
    // 0.5 + 0.5 = 0.995.
    pet.desk.script = { 0.1, 0.5, 0.1, 0.99 };
    ASSERT_TRUE(pet.leash.turn());
    // The line is due 2000 ms after the turn: nothing may be heard at 1990, and it must be there
    // by 2010.
    pet.desk.run(1990);
    EXPECT_TRUE(pet.desk.lines.empty());
    pet.desk.run(20);
    ASSERT_EQ(pet.desk.lines.size(), 1u);
    EXPECT_EQ(pet.desk.lines.front().text, chatter::phraseFor(Topic::leash, 0.99 * 0.5 + 0.5));
}

TEST(LeashBehaviours, TheIntroComesLateSaysALineAndTugsTwice)
{
    test::TempEnginePrefs prefs;
    Leashed pet(std::nullopt, &prefs.store());
    pet.leash.setLeash(true);
    EXPECT_EQ(prefs.store().getInt("deskLeashSince"), start);
    EXPECT_EQ(prefs.store().getBool("deskLeash"), true);
    EXPECT_DOUBLE_EQ(pet.leash.warmth(), 0);

    // The intro begins 700 ms after the leash goes on. Its later steps count from there: the line
    // at 700 + 1400 = 2100 and the walk at 700 + 3000 = 3700.
    pet.desk.run(690);
    EXPECT_TRUE(pet.desk.gestures.empty());
    pet.desk.run(20);
    EXPECT_EQ(pet.desk.gestures, (std::vector<EyeGesture> { EyeGesture::sadDroop }));
    EXPECT_EQ(pet.desk.wanderCancels, 1);
    EXPECT_EQ(pet.leash.quietUntilMs(), start + 700 + 9000);

    // Wander turns during the intro do nothing and draw nothing.
    const int draws = pet.desk.draws;
    EXPECT_TRUE(pet.leash.turn());
    EXPECT_EQ(pet.desk.draws, draws);

    // run takes a duration, so the 710 ms already passed are taken off the moment wanted.
    pet.desk.run(2090 - 710);
    EXPECT_TRUE(pet.desk.lines.empty());
    pet.desk.run(20);
    ASSERT_EQ(pet.desk.lines.size(), 1u) << "a line 1.4 s into the intro";
    EXPECT_EQ(pet.desk.lines.front().atMs, start + 2100);
    EXPECT_EQ(pet.desk.roam().motion(), RoamMotion::rest);

    // From 3 s in it walks to the end of the leash and lunges twice.
    pet.desk.run(3690 - 2110);
    EXPECT_EQ(pet.desk.roam().motion(), RoamMotion::rest);
    pet.desk.run(20);
    EXPECT_EQ(pet.desk.roam().motion(), RoamMotion::travel);
    // Two lunges of 900 ms and 5000 after them move the end of the quiet window from start + 9700
    // to start + 10500.
    EXPECT_EQ(pet.leash.quietUntilMs(), start + 3700 + 2 * 900 + 5000);
    int flings = 0;
    RoamMotion was = pet.desk.roam().motion();
    for (int i = 0; i < 800; ++i) {
        pet.desk.run(10);
        // Counts the change into a fling, not each 10 ms step spent in one.
        if (pet.desk.roam().motion() == RoamMotion::fling && was != RoamMotion::fling)
            ++flings;
        if (pet.desk.roam().motion() == RoamMotion::fling && pet.desk.looks.size() == 2)
            break;
        was = pet.desk.roam().motion();
    }
    // Two pulls with no other motion seen between them would count once here, so the two looks
    // below are what prove both.
    EXPECT_GE(flings, 1);
    ASSERT_EQ(pet.desk.looks.size(), 2u) << "one look along each pull";
    EXPECT_EQ(pet.desk.looks.back().ms, 900);
}

TEST(LeashBehaviours, OffDuringTheIntroDropsTheTugButNotTheLine)
{
    test::TempEnginePrefs prefs;
    Leashed pet(std::nullopt, &prefs.store());
    pet.leash.setLeash(true);
    // At 1000 ms the intro has begun, but its line at 2100 and its tug at 3700 are still to come.
    pet.desk.run(1000);
    pet.leash.setLeash(false);
    EXPECT_FALSE(pet.desk.roam().isLeashed());
    EXPECT_EQ(prefs.store().getBool("deskLeash"), false);
    EXPECT_FALSE(prefs.store().getInt("deskLeashSince").has_value());
    // Runs to 6000 ms, past both moments, so a tug still waiting would have moved the pet.
    pet.desk.run(5000);
    EXPECT_EQ(pet.desk.lines.size(), 1u);
    EXPECT_EQ(pet.desk.roam().motion(), RoamMotion::rest);
    EXPECT_EQ(pet.desk.roam().x(), 200);
    // With the leash off the turn is not used, and the pet is free to wander.
    EXPECT_FALSE(pet.leash.turn());
}

TEST(LeashBehaviours, APetBeyondItsLeashIsReeledInInAStraightLine)
{
    struct Case {
        DeskPoint at;
        bool reels;
    };
    // Peg (14, 500), leash 550: 0.95 of it is 522.5.
    const Case cases[] = {
        { { 1400, 450 }, true }, // beyond
        { { 200, 450 }, false }, // within
        { { 486.5, 450 }, false }, // within 2 pt of 0.95 L beyond the end
        { { 1800, 450 }, true }, // on another screen
    };
    for (const Case& c : cases) {
        test::FakeBehaviourDesk desk(start);
        desk.roam().room.areas = { { 0, 0, 1600, 1000 }, { 1600, 0, 1600, 1000 } };
        // At y 450 the pet's centre is level with the peg, so its distance is just x + 50 - 14:
        // 1436 for x 1400, and exactly 522.5 for x 486.5.
        desk.roam().put(c.at.x, c.at.y);
        LeashBehaviours leash(desk);
        leash.restore(true, std::string("left"), 0.55, start);
        EXPECT_EQ(desk.roam().motion() == RoamMotion::travel, c.reels) << c.at.x;
        if (!c.reels)
            continue;
        EXPECT_TRUE(desk.roam().leash().reeling);
        EXPECT_EQ(desk.roam().travel().route, Route::line);
        // The target is a top left corner, so half the pet's size comes off: 486.5.
        EXPECT_DOUBLE_EQ(desk.roam().travel().to.x, 14 + 522.5 - 50);
        desk.run(5000);
        EXPECT_FALSE(desk.roam().leash().reeling);
        // Tension is the distance as a share of the leash: 522.5 / 550 = 0.95.
        EXPECT_NEAR(desk.roam().tension(), 0.95, 1e-9);
    }
}

TEST(LeashBehaviours, ShowsSetWarmthAndPlayOnDemand)
{
    {
        Leashed pet(0);
        pet.leash.show("warming");
        EXPECT_DOUBLE_EQ(pet.leash.warmth(), 0.5);
        pet.leash.show("warm");
        EXPECT_DOUBLE_EQ(pet.leash.warmth(), 1);
        ASSERT_EQ(pet.desk.lines.size(), 1u);
        EXPECT_EQ(pet.desk.lines.front().text, chatter::phraseFor(Topic::leash, 0.9));
        // Both shows send the pet wandering again, though just one line was spoken, the one for
        // full warmth.
        EXPECT_EQ(pet.desk.wanders, 2);
    }
    {
        Leashed pet(0);
        // An act already waiting must not hold the show back.
        pet.desk.pendingAct = [] { };
        pet.leash.show("sit");
        EXPECT_EQ(pet.leash.quietUntilMs(), start + 8000);
        EXPECT_EQ(pet.desk.roam().travel().route, Route::creep);
        pet.desk.run(6000);
        EXPECT_TRUE(pet.has(EyeGesture::content));
    }
    {
        Leashed pet(0);
        pet.leash.show("nonsense");
        EXPECT_TRUE(pet.desk.gestures.empty());
        EXPECT_EQ(pet.desk.roam().motion(), RoamMotion::rest);
    }
    {
        test::FakeBehaviourDesk desk(start);
        LeashBehaviours off(desk);
        // Nothing was restored here, so the leash is off and even a known show does nothing.
        off.show("tug");
        EXPECT_EQ(desk.roam().motion(), RoamMotion::rest);
        EXPECT_EQ(desk.wanders, 0);
    }
}

TEST(LeashBehaviours, AnArcThatDoesNotFitStrainsOnATurnAndIsConfusedOnAShow)
{
    // A small pet by a corner peg on a short, wide screen: the arc runs into the top edge.
    const auto cornered = [](test::FakeBehaviourDesk& desk, LeashBehaviours& leash) {
        desk.roam().room.size = 40;
        desk.roam().room.areas = { { 0, 0, 1600, 300 } };
        desk.roam().put(84, 37.5);
        leash.restore(true, std::string("topLeft"), 0.55, start - warmMs);
    };
    {
        test::FakeBehaviourDesk desk(start);
        LeashBehaviours leash(desk);
        cornered(desk, leash);
        // An arc asked for by name is not swapped for another behaviour; the pet looks confused
        // and stays where it is.
        leash.show("arc");
        EXPECT_EQ(desk.gestures, (std::vector<EyeGesture> { EyeGesture::confused }));
        EXPECT_EQ(desk.roam().motion(), RoamMotion::rest);
    }
    {
        test::FakeBehaviourDesk desk(start);
        LeashBehaviours leash(desk);
        cornered(desk, leash);
        // The 0.1 falls within the 55 in 100 that give a behaviour, and 0.9 picks the last fifth
        // of the kinds, the arc.
        desk.script = { 0.1, 0.9, 0.9 };
        ASSERT_TRUE(leash.turn());
        EXPECT_EQ(leash.quietUntilMs(), start + 9000) << "a strain instead";
    }
}

TEST(LeashBehaviours, BattingKicksTheRopeToEitherSideAndSkipsASwatWhileHeld)
{
    Leashed pet(0);
    pet.leash.show("bat");
    EXPECT_TRUE(pet.has(EyeGesture::cheeky));
    // The difference between a point's present and previous height is its speed per step, so a
    // kick shows in it at once.
    const auto middleSpeed = [&] { return pet.leash.rope().ys()[8] - pet.leash.rope().oldYs()[8]; };
    const double swats[] = { 5, -5, 5 };
    const std::int64_t times[] = { 250, 670, 1090 };
    std::int64_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // Stops 1 ms before the swat to take the speed, so the change over the last millisecond is
        // the kick alone.
        pet.desk.timers.advance(times[i] - 1 - at);
        const double before = middleSpeed();
        // Held just before the third swat is due, the pet must skip it, and the expected change is
        // 0.
        if (i == 2)
            pet.desk.isHeld = true;
        pet.desk.timers.advance(1);
        at = times[i];
        EXPECT_NEAR(middleSpeed() - before, i == 2 ? 0 : swats[i], 1e-9) << "swat " << i;
    }
    // Let go again, the pet still finishes with its giggle, so a skipped swat does not break off
    // the rest.
    pet.desk.isHeld = false;
    pet.desk.timers.advance(800);
    EXPECT_TRUE(pet.has(EyeGesture::giggle));
}

TEST(LeashBehaviours, TheAnchorTakesOnlyTheEightNames)
{
    test::TempEnginePrefs prefs;
    test::FakeBehaviourDesk desk(start, &prefs.store());
    LeashBehaviours leash(desk);
    leash.setAnchor("bottomLeft");
    // Neither an unknown name nor an empty one may change the anchor or the stored text.
    leash.setAnchor("centre");
    leash.setAnchor("");
    EXPECT_EQ(leash.anchor(), "bottomLeft");
    EXPECT_EQ(prefs.store().getText("deskLeashAnchor"), "bottomLeft");
    // The unknown anchor is passed over on its own; the length given with it, 0.8, is still taken.
    leash.restore(false, std::string("middle"), 0.8, 0);
    EXPECT_EQ(leash.anchor(), "bottomLeft");
    EXPECT_DOUBLE_EQ(leash.length(), 0.8);
}

}
}
