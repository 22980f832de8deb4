/*
 * Checks how a thrown pet brakes, bounces off walls, crosses between screens, strains on a leash
 * and comes to rest. A test builds a Roam with makeRoam, sets its screens and position, calls
 * fling, then steps time with advance or runToRest. The fling itself moves nothing; advance brakes
 * the speed, moves the pet and reports hits through the hooks, so a hook has to be installed
 * before time is stepped. The default pet behaves as 100 points wide, so on a 1600 by 1000 screen
 * its position ranges over 0 to 1500 and 0 to 900.
 */
#include "pet/desk/motion/leash.h"
#include "pet/desk/motion/roam.h"
#include "tests/support/roam_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pemmo {
namespace {

constexpr double frame = test::roamFrameS;
// About 15.4 points per second, the speed at which the travel estimate below takes a fling to be
// over.
constexpr double restSpeed = 1 / .065;
using test::makeRoam;

TEST(Fling, BouncesOffTheLeftWall)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.put(5, 400);
    std::vector<RoamHit> hits;
    roam.hooks.onHit = [&](const RoamHit& hit) { hits.push_back(hit); };
    roam.fling(-1000, 0);
    EXPECT_EQ(roam.x(), 5); // nothing moves before the next frame
    // 10 points in one frame: a single substep of the 25 point stride.
    const double h = .01;
    roam.advance(h);
    // Braking keeps .28 of the speed per second, so .01 s leaves about 987 of the 1000. The pet
    // would reach about -4.9 and is placed back at 0, and the bounce returns .62 of the braked
    // speed, about 612 to the right.
    const double speed = 1000 * std::pow(.28, h);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (RoamHit { 1, 0, speed }));
    EXPECT_DOUBLE_EQ(roam.vx(), .62 * speed);
    EXPECT_EQ(roam.x(), 0);
}

TEST(Fling, SpeedDecaysAndComesToRest)
{
    Roam roam = makeRoam();
    // The desk is widened so that no wall cuts the glide short; the pet covers roughly 773 points.
    roam.room.deskW = 100000;
    roam.put(100, 500);
    int rests = 0;
    roam.hooks.onRest = [&] { ++rests; };
    roam.fling(1000, 0);
    for (int i = 0; i < 60; ++i)
        roam.advance(frame);
    // Sixty frames make one second, so exactly one factor of .28 has been applied, however the
    // frames were divided into substeps.
    EXPECT_NEAR(roam.vx(), 280, 1e-6);
    EXPECT_EQ(roam.vy(), 0);
    test::runToRest(roam, 5000);
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(roam.motion(), RoamMotion::rest);
    EXPECT_EQ(roam.vx(), 0);
    // Travelled about (v0 - rest speed) / ln(1 / .28) before settling; substeps move at the braked speed.
    EXPECT_NEAR(roam.x() - 100, (1000 - restSpeed) / std::log(1 / .28), 15);
}

TEST(Fling, SlowFlingRestsAtOnce)
{
    struct Case {
        double vx;
        double vy;
    };
    // A speed of 10 lies below the rest speed. A component that is not finite is expected to add
    // no movement, so the NaN case must still leave x at 300.
    const Case cases[] = { { 10, 0 }, { 0, 0 }, { std::nan(""), 5 }, { std::numeric_limits<double>::infinity(), 0 } };
    for (const Case& c : cases) {
        Roam roam = makeRoam();
        roam.put(300, 300);
        int rests = 0;
        roam.hooks.onRest = [&] { ++rests; };
        roam.fling(c.vx, c.vy);
        roam.advance(frame);
        EXPECT_EQ(rests, 1) << c.vx;
        EXPECT_EQ(roam.motion(), RoamMotion::rest);
        // The one substep still carries the pet its short way.
        EXPECT_NEAR(roam.x(), 300 + (std::isfinite(c.vx) ? c.vx * frame : 0), .2);
        EXPECT_NEAR(roam.y(), 300 + c.vy * frame, .2);
        EXPECT_EQ(roam.vx(), 0);
    }
}

// With stride max(size / 4, 4), size 8 would give 2 but is raised to 4, hence 10 substeps for 40
// points; size 40 gives strides of 10 and 4 substeps.
TEST(Fling, SubstepIsAQuarterSizeButAtLeastFourPoints)
{
    struct Case {
        double size;
        int substeps;
    };
    // 400 pt/s over .1 s: 40 pt, in strides of max(size / 4, 4).
    const Case cases[] = { { 8, 10 }, { 16, 10 }, { 40, 4 }, { 200, 1 } };
    for (const Case& c : cases) {
        Roam roam = makeRoam(c.size);
        roam.put(500, 500);
        roam.fling(400, 0);
        roam.advance(.1);
        const double h = .1 / c.substeps;
        double expected = 500;
        // Substep i moves at the speed left after i brakings, so the sum starts at i = 1. Moving
        // before braking would start it at 0 and land further out.
        for (int i = 1; i <= c.substeps; ++i)
            expected += 400 * std::pow(.28, i * h) * h;
        EXPECT_NEAR(roam.x(), expected, 1e-9) << c.size;
    }
}

TEST(Fling, CornerHitReportsXThenYAfterPlacing)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    // Just under 6 points right and 4 down cross both limits, 1500 and 900, in the same substep.
    roam.put(1497, 898);
    std::vector<RoamHit> hits;
    std::vector<DeskPoint> where;
    // Recording the position inside the callback shows that both axes are already corrected when
    // the first hit is reported, so a hook never sees a half-placed pet.
    roam.hooks.onHit = [&](const RoamHit& hit) {
        hits.push_back(hit);
        where.push_back({ roam.x(), roam.y() });
    };
    roam.fling(600, 400);
    roam.advance(.01);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].nx, -1);
    EXPECT_EQ(hits[0].ny, 0);
    EXPECT_EQ(hits[1].nx, 0);
    EXPECT_EQ(hits[1].ny, -1);
    EXPECT_EQ(where[0], (DeskPoint { 1500, 900 }));
    EXPECT_EQ(where[1], (DeskPoint { 1500, 900 }));
    EXPECT_LT(roam.vx(), 0);
    EXPECT_LT(roam.vy(), 0);
}

TEST(Fling, WallsOpenOnlyWhereAScreenAdjoins)
{
    Roam roam = makeRoam();
    // Side by side with a 1 point seam; the right screen is taller.
    roam.room.areas = { { 0, 0, 800, 600 }, { 801, 0, 799, 1000 } };
    struct Case {
        DeskPoint at;
        RoamBox walls;
    };
    const Case cases[] = {
        // Left screen at a shared height: its right side opens to the desk bound.
        { { 300, 200 }, { 0, 0, 1500, 500 } },
        // Right screen high up: its left side opens.
        { { 1200, 200 }, { 0, 0, 1500, 900 } },
        // Right screen below the left one's bottom: no neighbour at that height.
        { { 1200, 800 }, { 801, 0, 1500, 900 } },
    };
    for (const Case& c : cases) {
        roam.put(c.at.x, c.at.y);
        EXPECT_EQ(roam.walls(), c.walls) << c.at.x << "," << c.at.y;
    }
}

// At y 200 the right screen adjoins and the seam is open. At y 800 it has ended at 600, so the
// wall stands at 700, which is 800 less the pet's width; a furthest x above 750 therefore proves a
// crossing.
TEST(Fling, PassesTheSeamOrBounces)
{
    struct Case {
        double y;
        bool crosses;
    };
    const Case cases[] = { { 200, true }, { 800, false } };
    for (const Case& c : cases) {
        Roam roam = makeRoam();
        roam.room.areas = { { 0, 0, 800, 1000 }, { 801, 0, 799, 600 } };
        roam.put(600, c.y);
        int hits = 0;
        double furthest = 0;
        roam.hooks.onHit = [&](const RoamHit&) { ++hits; };
        roam.fling(2000, 0);
        // Thirty frames carry the pet at most about 740 points, to near 1340. It stays short of
        // the far wall at 1500, so a hit can come just from the seam.
        for (int i = 0; i < 30 && roam.motion() == RoamMotion::fling; ++i) {
            roam.advance(frame);
            furthest = std::max(furthest, roam.x());
        }
        EXPECT_EQ(furthest > 750, c.crosses) << c.y;
        EXPECT_EQ(hits > 0, !c.crosses) << c.y;
    }
}

TEST(Fling, LeashPullsBackAndHoldsTheLimit)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.leashTo({ 800, 500 }, 200, 0);
    // The leash measures from the pet's middle, so a position of 750, 450 puts it right on the peg
    // at 800, 500 with no tension.
    roam.put(750, 450);
    int rests = 0;
    roam.hooks.onRest = [&] { ++rests; };
    roam.fling(3000, 0);
    double most = 0;
    while (roam.motion() == RoamMotion::fling && rests == 0) {
        roam.advance(frame);
        most = std::max(most, roam.tension());
    }
    // The hard limit is 1.3 leash lengths. The lower bound of 1.0 makes sure the throw really
    // stretched the leash, as the test would otherwise prove nothing.
    EXPECT_LE(most, 1.3 + 1e-9);
    EXPECT_GT(most, 1.0);
    EXPECT_EQ(rests, 1);
    EXPECT_LE(roam.tension(), 1.01);
}

TEST(Fling, ZeroFlingLetsTheLeashAloneDrawThePetBack)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.leashTo({ 800, 500 }, 200, 0);
    // The middle is 240 points from the peg on a leash of 200, hence a tension of 1.2.
    roam.put(750 + 240, 450);
    ASSERT_NEAR(roam.tension(), 1.2, 1e-9);
    // Zero speed would normally rest at once, but the taut leash keeps the fling going. The third
    // argument replaces the brake for this fling, and the default .28 must be back once it rests.
    roam.fling(0, 0, .05);
    EXPECT_EQ(roam.brake(), .05);
    EXPECT_LT(test::runToRest(roam, 5000), 5000);
    EXPECT_LE(roam.tension(), 1.01);
    EXPECT_EQ(roam.brake(), .28);
}

TEST(Fling, ReplacesAJourneyAndIsReplacedByOne)
{
    Roam roam = makeRoam();
    roam.put(100, 100);
    roam.setLegs({ { 500, 500, Route::line } });
    roam.travelTo(900, 100);
    // A fling drops the remaining legs and the final target together, and a NaN brake falls back
    // to .28.
    roam.fling(500, 500, std::nan(""));
    EXPECT_TRUE(roam.legs().empty());
    EXPECT_FALSE(roam.pendingTarget());
    EXPECT_EQ(roam.brake(), .28);
    int rests = 0;
    roam.hooks.onRest = [&] { ++rests; };
    roam.advance(frame);
    // Starting a journey in the middle of a fling ends it without calling onRest, so listeners
    // don't take the interruption for an arrival.
    roam.travelTo(100, 100, Route::line);
    EXPECT_EQ(roam.motion(), RoamMotion::travel);
    EXPECT_EQ(rests, 0);
}

}
}
