/*
 * Drives a simulated pet over a desk of one or more screens and checks where it may go, how long
 * trips take and which hooks fire. A test sets up the room, places the pet with put, starts a
 * travel, fling or scripted move, and then advances time until the motion is rest. Positions are
 * the top-left of a pet 100 wide and high, so limits lie 100 short of a screen's far edges, while
 * leash and doorway sums use its centre, 50 further in. Leash, queued legs and off-stage state
 * carry over between calls, so the order of setup matters.
 */
#include "pet/desk/motion/roam.h"

#include "tests/support/roam_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pemmo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
using test::makeRoam;
using test::runToRest;
constexpr double frame = test::roamFrameS;

TEST(Roam, PrintsItsEnums)
{
    EXPECT_EQ(enumText(RoamMotion::fling), "RoamMotion.fling");
    EXPECT_EQ(enumText(Route::zigzag), "Route.zigzag");
}

TEST(Roam, BoundsFollowReachAndLeash)
{
    Roam roam = makeRoam();
    EXPECT_EQ(roam.bounds(), (RoamBox { 0, 0, 1500, 900 }));
    // The order is right, bottom, left, top, and the values widen the bounds: left becomes 0 - 20
    // and right 1500 + 30.
    roam.room.reach = std::array<double, 4> { 30, 40, 20, 10 };
    EXPECT_EQ(roam.bounds(), (RoamBox { -20, -10, 1530, 940 }));

    roam.room.reach.reset();
    roam.room.areas = { { 0, 0, 800, 600 }, { 800, 0, 800, 1000 } };
    // The last argument is the index of the peg's screen. Bounds shrink to that screen until
    // reeling opens the whole desk again.
    roam.leashTo({ 1000, 500 }, 200, 1);
    EXPECT_EQ(roam.bounds(), (RoamBox { 800, 0, 1500, 900 }));
    roam.setReeling(true);
    EXPECT_EQ(roam.bounds(), (RoamBox { 0, 0, 1500, 900 }));
    // A peg area beyond the list falls back to the desk.
    roam.setReeling(false);
    roam.leashTo({ 1000, 500 }, 200, 5);
    EXPECT_EQ(roam.bounds(), (RoamBox { 0, 0, 1500, 900 }));
}

TEST(Roam, AreaAtAndOnScreen)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 800, 600 }, { 800, 0, 800, 1000 } };
    EXPECT_EQ(roam.areaAt(10, 10), 0);
    // x = 800 is the first screen's right edge and the second one's left edge. The left edge
    // counts as inside and the right does not, so the point has one owner.
    EXPECT_EQ(roam.areaAt(800, 10), 1);
    EXPECT_EQ(roam.areaAt(10, 700), std::nullopt);

    struct Case {
        DeskPoint in;
        DeskPoint out;
    };
    const Case cases[] = {
        // Fully on screen 0 stays, though screen 1 is nearer.
        { { 690, 10 }, { 690, 10 } },
        // In the gap under screen 0: nearest on screen 1.
        { { 750, 800 }, { 800, 800 } },
        // Off the desk to the left, low: screen 0's bottom left.
        { { -50, 580 }, { 0, 500 } },
        // Straddling the shared edge: the nearer screen wins.
        { { 760, 100 }, { 800, 100 } },
    };
    // On screen 0 the top-left may run to (700, 500). From (760, 100) that is 60 back to x = 700
    // but 40 on to x = 800, so screen 1 wins.
    for (const Case& c : cases) {
        EXPECT_EQ(roam.onScreen(c.in.x, c.in.y), c.out) << c.in.x << "," << c.in.y;
    }
    // With no screens listed the point comes back unchanged, even far off the desk.
    roam.room.areas.clear();
    EXPECT_EQ(roam.onScreen(-5000, 3), (DeskPoint { -5000, 3 }));
}

TEST(Roam, MoveAreaIsTheOwnScreenOrTheLeashCircle)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 800, 600 }, { 800, 0, 800, 1000 } };
    roam.put(100, 100);
    EXPECT_EQ(roam.moveArea(), (RoamBox { 0, 0, 700, 500 }));
    roam.leashTo({ 400, 300 }, 100, 0);
    // .7 of the leash around the peg, for the top-left: 400 - 70 - 50 .. 400 + 70 - 50.
    EXPECT_EQ(roam.moveArea(), (RoamBox { 280, 180, 420, 320 }));
}

TEST(Roam, TravelToItselfRestsAfterAShortLine)
{
    Roam roam = makeRoam();
    roam.put(300, 300);
    std::vector<DeskPoint> travels;
    int rests = 0;
    roam.hooks.onTravel = [&](double dx, double dy) { travels.push_back({ dx, dy }); };
    roam.hooks.onRest = [&] { ++rests; };
    roam.travelTo(300, 300, Route::line);
    EXPECT_EQ(roam.motion(), RoamMotion::travel);
    // A line takes 1.43 ms per point plus 420 ms, so a trip of no length keeps just the fixed
    // part. It still runs as a real travel and reports its rest.
    EXPECT_DOUBLE_EQ(roam.travel().duration, .42);
    EXPECT_EQ(roam.travel().steps, 0);
    EXPECT_EQ(travels, (std::vector<DeskPoint> { { 0, 0 } }));
    runToRest(roam);
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(roam.x(), 300);
    EXPECT_EQ(roam.y(), 300);
}

TEST(Roam, TravelTimesAndGait)
{
    struct Case {
        Route route;
        double distance;
        double seconds;
        int steps;
    };
    // Seconds are given before any tempo is applied. A hop of 100 would come to .563 s by the line
    // formula but is held at .72, while a hop of next to no distance takes 1.08. Creep and drop
    // scale the line time by 3.6 and .45.
    const Case cases[] = {
        { Route::hop, .5, 1.08, 0 },
        { Route::hop, 100, .72, 0 },
        { Route::hop, 600, (1.43 * 600 + 420) / 1000, 0 },
        { Route::pounce, 500, (.312 * 500 + 620) / 1000, 0 },
        { Route::line, 300, (1.43 * 300 + 420) / 1000, 4 },
        { Route::line, 50, (1.43 * 50 + 420) / 1000, 0 },
        { Route::creep, 200, (1.43 * 200 + 420) / 1000 * 3.6, 0 },
        { Route::drop, 200, (1.43 * 200 + 420) / 1000 * .45, 0 },
    };
    for (const Case& c : cases) {
        Roam roam = makeRoam();
        roam.put(100, 500);
        roam.setLeashTempo(1.5);
        roam.pace.tripTempo = 2;
        roam.travelTo(100 + c.distance, 500, c.route, 1.25);
        // The three tempos multiply to 3.75 and apply after the hop's minimum, so the hop of 100
        // lasts .72 * 3.75 = 2.7 s. The step count does not change with them.
        EXPECT_NEAR(roam.travel().duration, c.seconds * 1.5 * 2 * 1.25, 1e-9) << enumText(c.route);
        EXPECT_EQ(roam.travel().steps, c.steps) << enumText(c.route);
    }
}

TEST(Roam, HopBowStaysBelowTheTop)
{
    Roam roam = makeRoam();
    roam.put(100, 20);
    roam.travelTo(700, 20, Route::hop);
    // At y = 20 there are 20 points left above the pet, and that caps the arc for the long hop and
    // the short one alike.
    EXPECT_DOUBLE_EQ(roam.travel().bow, 20);
    roam.put(100, 20);
    roam.travelTo(120, 20, Route::hop);
    EXPECT_DOUBLE_EQ(roam.travel().bow, 20);
}

TEST(Roam, FitBowFlipsOrShortensTheBulge)
{
    const RoamBox box { 0, 0, 1000, 1000 };
    struct Case {
        double bow;
        double mx;
        double expected;
    };
    // Bulging right (normal +x) from different midpoints.
    const Case cases[] = {
        { 100, 500, 100 }, // room enough
        { 100, 950, -100 }, // 50 right, 950 left: flips
        { -100, 50, 100 }, // bulging left with 50 room: flips right
        { 100, 1000, -100 }, // at the right edge
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoamTravel::fitBow(box, c.bow, c.mx, 500, 1, 0), c.expected) << c.mx;
    // Little room on both sides: shortened to the side it had.
    EXPECT_DOUBLE_EQ(RoamTravel::fitBow({ 0, 0, 100, 100 }, 80, 60, 50, 1, 0), -60);
    EXPECT_DOUBLE_EQ(RoamTravel::fitBow({ 0, 0, 100, 100 }, 80, 50, 50, 1, 0), 50);
}

TEST(Roam, CurveTravelFitsItsBulge)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    // The right bound is 1500, so 100 points remain on that side, less than the 224 the bulge
    // needs.
    roam.put(1400, 0);
    roam.travelTo(1400, 800, Route::curve);
    // Heading down at the right bound, whatever sign was drawn the bulge goes left, where the room is.
    EXPECT_NEAR(roam.travel().bow, .28 * 800, 1e-9);
    double leftmost = roam.x();
    while (roam.motion() != RoamMotion::rest) {
        roam.advance(frame);
        leftmost = std::min(leftmost, roam.x());
    }
    // The full bulge is .28 * 800 = 224, so passing 200 shows that the path really bends by about
    // that much.
    EXPECT_LT(leftmost, 1400 - 200);
}

TEST(Roam, DoorwayBetweenSideBySideScreens)
{
    Roam roam = makeRoam();
    // The second screen starts one point after the first ends, so the doorway has to bridge a
    // small gap between them.
    roam.room.areas = { { 0, 0, 1000, 600 }, { 1001, 0, 1000, 1200 } };
    roam.room.deskW = 2001;
    roam.room.deskH = 1200;
    roam.put(400, 250);
    // Centres run from (450, 300) to (1550, 1050) and meet x = 1000 halfway, at y = 675. The
    // screens share y 0 to 600, which leaves 50 to 550 for the centre, hence 550.
    const auto door = roam.doorway(1500, 1000);
    ASSERT_TRUE(door);
    // The path crosses the edge at y 675 (centre), held to the shared span less half a size.
    EXPECT_DOUBLE_EQ(door->x, 1000 + 2 - 50);
    EXPECT_DOUBLE_EQ(door->y, 550 - 50);
    // A target the straight path reaches over the screens needs no doorway.
    EXPECT_EQ(roam.doorway(1400, 200), std::nullopt);

    std::vector<Route> routes;
    std::vector<DeskPoint> rests;
    roam.hooks.onTravel = [&](double, double) { routes.push_back(roam.travel().route); };
    roam.hooks.onRest = [&] { rests.push_back({ roam.x(), roam.y() }); };
    roam.travelTo(1500, 1000, Route::hop);
    // The detour starts as a line whatever route was asked for, and the real destination waits in
    // pendingTarget until the doorway is reached.
    EXPECT_EQ(routes, std::vector<Route> { Route::line });
    EXPECT_EQ(roam.pendingTarget(), (DeskPoint { 1500, 1000 }));
    runToRest(roam);
    EXPECT_EQ(routes.size(), 2u);
    // Two travels but one rest: passing through the doorway must not be reported as an arrival.
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_NEAR(rests[0].x, 1500, 1e-9);
    EXPECT_NEAR(rests[0].y, 1000, 1e-9);
    EXPECT_EQ(roam.area(), 1);
}

TEST(Roam, ALeashedPetTakesNoDoorway)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1000, 600 }, { 1001, 0, 1000, 1200 } };
    roam.room.deskW = 2001;
    roam.room.deskH = 1200;
    roam.put(400, 250);
    // A leash of 5000 is longer than the desk, so what stops the pet here is the peg's screen and
    // not the leash length.
    roam.leashTo({ 450, 300 }, 5000, 0);
    roam.travelTo(1500, 1000);
    EXPECT_EQ(roam.pendingTarget(), std::nullopt);
    EXPECT_LE(roam.travel().to.x, 1000 - 100 + 1e-9) << "the leash keeps the pet on its peg's screen";
}

TEST(Roam, APutLeavesNoSpeedBehind)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.put(500, 500);
    roam.fling(3000, -2000);
    roam.advance(1.0 / 60);
    ASSERT_NE(roam.vx(), 0);
    roam.put(200, 200);
    EXPECT_EQ(roam.vx(), 0);
    EXPECT_EQ(roam.vy(), 0);
    EXPECT_EQ(roam.motion(), RoamMotion::rest);
    // The next travel measures its speed from the put, not from before it.
    roam.travelTo(260, 200, Route::line);
    roam.advance(1.0 / 60);
    // This trip is 60 points in about half a second. A speed measured from the old spot near x =
    // 500 would cover some 300 points in one sixtieth of a second, about 18000 per second.
    EXPECT_LT(std::abs(roam.vx()), 2000);
}

TEST(Roam, OneScreenHasNoDoorwayAndWallsAreBounds)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.put(10, 10);
    EXPECT_EQ(roam.doorway(1400, 800), std::nullopt);
    EXPECT_EQ(roam.walls(), roam.bounds());
}

TEST(Roam, WaitBetweenWanders)
{
    Roam roam = makeRoam();
    // Zero and NaN fall back to the 600 ms minimum, and infinity saturates at the largest int,
    // since converting it directly would be undefined.
    EXPECT_EQ(roam.waitMs(0), 600);
    EXPECT_EQ(roam.waitMs(nan), 600);
    EXPECT_EQ(roam.waitMs(inf), std::numeric_limits<int>::max());
    roam.pace.style = MotionStyle::hop;
    // The wait is drawn at random, so repeated draws test the range rather than one value.
    for (int i = 0; i < 50; ++i) {
        const int ms = roam.waitMs(1);
        EXPECT_GE(ms, 5400);
        EXPECT_LE(ms, 18399);
    }
}

TEST(Roam, PutClampsAndStaysQuiet)
{
    Roam roam = makeRoam();
    int calls = 0;
    roam.hooks.onRest = [&] { ++calls; };
    roam.hooks.onTravel = [&](double, double) { ++calls; };
    roam.travelTo(800, 800);
    // Starting the travel has already fired onTravel. Resetting here leaves the counter to measure
    // put alone, which must end the trip and drop the queued legs without calling a hook.
    calls = 0;
    roam.setLegs({ { 10, 10, Route::line } });
    roam.put(-300, 5000);
    EXPECT_EQ(roam.motion(), RoamMotion::rest);
    EXPECT_EQ(roam.x(), 0);
    EXPECT_EQ(roam.y(), 900);
    EXPECT_TRUE(roam.legs().empty());
    EXPECT_EQ(calls, 0);
}

TEST(Roam, LegsFollowOneAnother)
{
    Roam roam = makeRoam();
    roam.put(100, 100);
    std::vector<Route> routes;
    int rests = 0;
    roam.hooks.onTravel = [&](double, double) { routes.push_back(roam.travel().route); };
    roam.hooks.onRest = [&] { ++rests; };
    // Legs are queued before the first travel starts, and travelTo must leave them in place. They
    // run in list order once it arrives, and the rest is reported after the last one.
    roam.setLegs({ { 400, 100, Route::creep }, { 400, 400, Route::drop } });
    roam.travelTo(200, 100, Route::line);
    runToRest(roam, 5000);
    EXPECT_EQ(routes, (std::vector<Route> { Route::line, Route::creep, Route::drop }));
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(roam.x(), 400);
    EXPECT_EQ(roam.y(), 400);
}

TEST(Roam, EveryRouteStaysInBoundsAndArrives)
{
    const Route routes[] = { Route::line, Route::hop, Route::pounce, Route::curve, Route::zigzag, Route::drop,
        Route::creep, Route::tumble };
    // The last target lies outside the desk on both axes and should end at the corner (1500, 0).
    const DeskPoint targets[] = { { 1500, 900 }, { 0, 0 }, { 1500, 0 }, { 5000, -5000 } };
    for (const Route route : routes) {
        for (const DeskPoint target : targets) {
            Roam roam = makeRoam();
            // Starting 10 points below the top leaves little room for arcs and bulges, which makes
            // the bounds checks strict.
            roam.put(700, 10);
            std::vector<Route> landings;
            roam.hooks.onLand = [&](Route r) { landings.push_back(r); };
            roam.travelTo(target.x, target.y, route);
            const RoamBox b = roam.bounds();
            // Checking after each frame catches a path that leaves the bounds midway, which the
            // final position would not show.
            while (roam.motion() != RoamMotion::rest) {
                roam.advance(frame);
                ASSERT_GE(roam.x(), b.l) << enumText(route);
                ASSERT_LE(roam.x(), b.r) << enumText(route);
                ASSERT_GE(roam.y(), b.t) << enumText(route);
                ASSERT_LE(roam.y(), b.b) << enumText(route);
            }
            const DeskPoint end { std::clamp(target.x, b.l, b.r), std::clamp(target.y, b.t, b.b) };
            EXPECT_NEAR(roam.x(), end.x, 1e-9) << enumText(route);
            EXPECT_NEAR(roam.y(), end.y, 1e-9) << enumText(route);
            const bool lands = route == Route::hop || route == Route::pounce || route == Route::drop;
            EXPECT_EQ(landings.size(), lands ? 1u : 0u) << enumText(route);
            // A pose left over from the trip would show on a resting pet, so the step phase must
            // be back at -1 and the gather at 0.
            EXPECT_EQ(roam.look().stepPhase, -1);
            EXPECT_EQ(roam.look().gather, 0);
        }
    }
}

TEST(Roam, EasingAndDropRise)
{
    EXPECT_EQ(RoamTravel::dropRise(.5), 0);
    // The rebound fills the last .36 of the drop. A quarter of the way in, at .73, its height is
    // .75 squared, or .5625, and it is back to zero at the end.
    EXPECT_NEAR(RoamTravel::dropRise(.64 + .36 / 4), std::pow(.75, 2), 1e-12);
    EXPECT_NEAR(RoamTravel::dropRise(1), 0, 1e-12);
    // A line overshoots before settling.
    Roam roam = makeRoam();
    roam.put(100, 100);
    // The bound is 400 points beyond this target, so the overshoot is not cut off by the clamp.
    roam.travelTo(1100, 100, Route::line);
    double furthest = 0;
    while (roam.motion() != RoamMotion::rest) {
        roam.advance(frame);
        furthest = std::max(furthest, roam.x());
    }
    EXPECT_GT(furthest, 1100);
}

TEST(Roam, LeashedTravelStaysInTheCircleOrReels)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 1600, 1000 } };
    roam.leashTo({ 800, 500 }, 200, 0);
    roam.put(750, 450);
    roam.travelTo(1400, 450, Route::line);
    // The pet starts centred on the peg, so its centre may go 200 to the right, to 1000, instead
    // of the 1450 asked for.
    EXPECT_NEAR(roam.travel().to.x + 50, 1000, 1e-9);
    EXPECT_FALSE(roam.leash().reeling);
    runToRest(roam);

    // Far beyond the leash: a reel-in that ignores the leash until it rests.
    roam.put(50, 450);
    roam.travelTo(750, 450, Route::line);
    EXPECT_TRUE(roam.leash().reeling);
    roam.advance(frame);
    EXPECT_LT(roam.x(), 500); // not snapped into the circle
    runToRest(roam);
    EXPECT_FALSE(roam.leash().reeling);
    EXPECT_NEAR(roam.x(), 750, 1e-9);
}

TEST(Roam, OffStageTravelIsNotClamped)
{
    Roam roam = makeRoam();
    roam.put(1400, 400);
    int travels = 0;
    roam.hooks.onTravel = [&](double, double) { ++travels; };
    // Off stage the right bound of 1500 no longer holds and onTravel stays silent, yet the walk
    // still has its steps.
    roam.setOffStage(true);
    roam.travelTo(1800, 400);
    EXPECT_EQ(travels, 0);
    EXPECT_EQ(roam.travel().steps, 5);
    runToRest(roam);
    EXPECT_EQ(roam.x(), 1800);
    // A put ends the off-stage state, so the same x that was just allowed is clamped back to 1500.
    roam.put(1800, 400);
    EXPECT_FALSE(roam.isOffStage());
    EXPECT_EQ(roam.x(), 1500);
}

TEST(Roam, PickSpotLandsInTheBounds)
{
    Roam roam = makeRoam();
    roam.room.areas = { { 0, 0, 800, 600 }, { 800, 0, 800, 1000 } };
    roam.put(100, 100);
    for (const Lean lean : { Lean {}, Lean { .avoid = .8, .approach = 0, .zest = 1 } }) {
        for (int i = 0; i < 30; ++i) {
            const DeskPoint spot = roam.pickSpot(lean, 1200.0, 500.0);
            const RoamBox b = roam.bounds();
            EXPECT_GE(spot.x, b.l);
            EXPECT_LE(spot.x, b.r);
            EXPECT_GE(spot.y, b.t);
            EXPECT_LE(spot.y, b.b);
            // The bounds also cover the gap below the shorter screen, so being inside them does
            // not prove a spot is visible. With avoid set, the spot must already be on a screen,
            // so onScreen leaves it unchanged.
            if (lean.avoid > 0) {
                EXPECT_EQ(roam.onScreen(spot.x, spot.y), spot);
            }
        }
    }
}

TEST(Roam, SameSeedSameWander)
{
    Roam a = makeRoam(100, 42);
    Roam b = makeRoam(100, 42);
    // Mixing both calls over several rounds shows up a difference in how many random numbers
    // either one draws, since later results would drift apart.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.pickSpot(), b.pickSpot());
        EXPECT_EQ(a.waitMs(1), b.waitMs(1));
    }
}

TEST(Roam, ScriptedMoveFiresPuffsBeforeCues)
{
    Roam roam = makeRoam();
    roam.put(400, 400);
    MovePlan plan;
    // Start and end are the same point, so the events depend on time alone. The duration of 1
    // makes seconds and share of the move the same number.
    plan.fromX = plan.toX = 400;
    plan.fromY = plan.toY = 400;
    plan.duration = 1;
    plan.size = 100;
    plan.area = { 0, 0, 1500, 900 };
    plan.puffs = { { .5, 0, -1, 10 }, { .5, 1, 0, 10 } };
    plan.cues = { { .25 }, { .5 } };
    std::vector<std::string> events;
    roam.hooks.onPuff
        = [&](const MovePuff& puff) { events.push_back("puff " + std::to_string(static_cast<int>(puff.dx))); };
    roam.hooks.onCue = [&](const MoveCue& cue) { events.push_back("cue " + std::to_string(cue.at)); };
    int rests = 0;
    roam.hooks.onRest = [&] { ++rests; };
    roam.startMove(plan);
    // Time reaches .3 and passes the first cue. The next step reaches .6 and passes both puffs and
    // the second cue at once, which is where their order matters.
    roam.advance(.3);
    EXPECT_EQ(events, (std::vector<std::string> { "cue 0.250000" }));
    roam.advance(.3);
    EXPECT_EQ(events, (std::vector<std::string> { "cue 0.250000", "puff 0", "puff 1", "cue 0.500000" }));
    runToRest(roam);
    EXPECT_EQ(rests, 1);
    EXPECT_FALSE(roam.plan());
    EXPECT_EQ(roam.look().spin, 0);
}

TEST(Roam, BrokenNumbersLeaveThePetWhereItIs)
{
    Roam roam = makeRoam();
    roam.put(300, 200);
    roam.put(nan, inf);
    EXPECT_EQ(roam.x(), 300);
    EXPECT_EQ(roam.y(), 200);
    // Unusable coordinates are replaced by the pet's own position, so this becomes a trip to where
    // it already stands.
    roam.travelTo(nan, -inf, std::nullopt, nan);
    EXPECT_EQ(roam.travel().to.x, 300);
    EXPECT_EQ(roam.travel().to.y, 200);
    // NaN, infinite and negative time steps must not move the travel on, so progress is still 0
    // afterwards.
    roam.advance(nan);
    roam.advance(inf);
    roam.advance(-1);
    EXPECT_EQ(roam.travel().progress, 0);
    runToRest(roam);
    EXPECT_EQ(roam.x(), 300);
    EXPECT_EQ(roam.y(), 200);
    const DeskPoint spot = roam.pickSpot({}, nan, inf);
    EXPECT_TRUE(std::isfinite(spot.x) && std::isfinite(spot.y));
}

}
}
