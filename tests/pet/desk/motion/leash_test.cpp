/*
 * Pins down the leash arithmetic and the rope drawn for it. The Leash functions tested here are
 * stateless: they take peg, pet, speed and length and return a new point, speed or number. Rope
 * keeps state between calls: current and previous points, time not yet simulated and a count of
 * still calls. Its step lays the rope if needed, pins the ends to peg and pet and advances in
 * fixed slices, until a settled rope falls asleep and costs no further movement.
 */
#include "pet/desk/motion/leash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Leash, AnchorsSitFourteenPointsInsideTheNamedEdges)
{
    struct Case {
        const char* name;
        double x;
        double y;
    };
    // Names are matched exactly and with case. An unknown, empty or differently capitalised name
    // falls back to the middle of the right edge.
    const Case cases[] = {
        { "topLeft", 14, 14 },
        { "top", 720, 14 },
        { "topRight", 1426, 14 },
        { "left", 14, 450 },
        { "right", 1426, 450 },
        { "bottomLeft", 14, 886 },
        { "bottom", 720, 886 },
        { "bottomRight", 1426, 886 },
        { "centre", 1426, 450 },
        { "", 1426, 450 },
        { "Top", 1426, 450 },
    };
    for (const Case& c : cases) {
        const QPointF peg = Leash::anchor(c.name, 1440, 900);
        EXPECT_DOUBLE_EQ(peg.x(), c.x) << c.name;
        EXPECT_DOUBLE_EQ(peg.y(), c.y) << c.name;
    }
}

// The short side is 900 and the share is held between 0.2 and 1.2, giving 180 and 1080 at the
// ends. NaN takes the default share of 0.55, or 495.
TEST(Leash, ReachIsAClampedShareOfTheShortSide)
{
    EXPECT_DOUBLE_EQ(Leash::reach(5, 1440, 900), 1080);
    EXPECT_DOUBLE_EQ(Leash::reach(0, 1440, 900), 180);
    EXPECT_DOUBLE_EQ(Leash::reach(0.55, 1440, 900), 495);
    EXPECT_DOUBLE_EQ(Leash::reach(nan, 1440, 900), 495);
}

TEST(Leash, TensionDividesByAtLeastOne)
{
    EXPECT_DOUBLE_EQ(Leash::tension(0, 0, 30, 40, 100), 0.5);
    // A length of 0 is raised to 1, so the distance of 5 is returned instead of a division by
    // zero.
    EXPECT_DOUBLE_EQ(Leash::tension(0, 0, 3, 4, 0), 5);
}

TEST(Leash, ClampKeepsPointsInsideAndOnThePeg)
{
    EXPECT_EQ(Leash::clamp(0, 0, 30, 40, 100), QPointF(30, 40));
    EXPECT_EQ(Leash::clamp(10, 10, 10.0005, 10, 1), QPointF(10.0005, 10));
    // The point is 500 away, so its offset is scaled by 100 / 500 and keeps its direction.
    const QPointF out = Leash::clamp(0, 0, 300, 400, 100);
    EXPECT_DOUBLE_EQ(out.x(), 60);
    EXPECT_DOUBLE_EQ(out.y(), 80);
}

// The reach is 0.92 of the length times the square root of the first number, which spreads points
// evenly over the disc. With 0.25 and length 100 that is 92 * 0.5 = 46; the second number is a
// share of a full turn, so 0.25 points down the screen. A first number above 1 counts as 1.
TEST(Leash, SpotLiesInTheInnerDisc)
{
    const QPointF far = Leash::spot(100, 100, 200, 1, 0);
    EXPECT_DOUBLE_EQ(far.x(), 284);
    EXPECT_NEAR(far.y(), 100, 1e-9);
    const QPointF down = Leash::spot(0, 0, 100, 0.25, 0.25);
    EXPECT_NEAR(down.x(), 0, 1e-9);
    EXPECT_NEAR(down.y(), 46, 1e-9);
    EXPECT_EQ(Leash::spot(5, 6, 100, 7, 0), Leash::spot(5, 6, 100, 1, 0));
}

// The hard limit is 1.3 lengths, so 200 is brought back to 130. Just the part of the speed along
// the leash is turned round, at 0.3 of its size: 50 becomes -15, while the sideways 10 is kept. An
// inward speed stays as it is, or a returning pet would be thrown out again.
TEST(Leash, LimitStopsAFlungPetAndBouncesOnlyOutwardMotion)
{
    const LeashMotion outward = Leash::limit(0, 0, 200, 0, 50, 10, 100);
    EXPECT_DOUBLE_EQ(outward.x, 130);
    EXPECT_DOUBLE_EQ(outward.y, 0);
    EXPECT_DOUBLE_EQ(outward.vx, -15);
    EXPECT_DOUBLE_EQ(outward.vy, 10);
    const LeashMotion inward = Leash::limit(0, 0, 200, 0, -50, 10, 100);
    EXPECT_DOUBLE_EQ(inward.x, 130);
    EXPECT_DOUBLE_EQ(inward.vx, -50);
    EXPECT_DOUBLE_EQ(inward.vy, 10);
    EXPECT_EQ(Leash::limit(0, 0, 120, 0, 50, 0, 100), (LeashMotion { 120, 0, 50, 0 }));
}

// Up to the full length the speed is untouched. At 110 the stretch is 10 and the spring takes 190
// * 10 * 0.01 = 19 off the speed.
TEST(Leash, PullIsADampedSpringBeyondTheLength)
{
    EXPECT_EQ(Leash::pull(0, 0, 50, 0, 7, 8, 100, 0.01), QPointF(7, 8));
    const QPointF v = Leash::pull(0, 0, 110, 0, 0, 0, 100, 0.01);
    EXPECT_DOUBLE_EQ(v.x(), -19);
    EXPECT_DOUBLE_EQ(v.y(), 0);
    const QPointF damped = Leash::pull(0, 0, 110, 0, 10, 0, 100, 0.01);
    // Damping takes a further 0.7 * sqrt(190), about 9.65, times the outward speed and the time
    // step: 9.65 * 10 * 0.01.
    EXPECT_NEAR(damped.x(), 10 - 19 - 0.9648834126463154, 1e-12);
}

// Beyond the length the excess is squeezed into 30 more points by 30 * (1 - exp(-excess / 30)), so
// a distance of 130 shows as about 119. For huge distances the exponential vanishes in a double,
// which is why 130 itself is accepted.
TEST(Leash, RubberApproachesButNeverReachesTheFarLimit)
{
    EXPECT_EQ(Leash::rubber(0, 0, 100, 0, 100), QPointF(100, 0));
    const QPointF far = Leash::rubber(0, 0, 1e6, 0, 100);
    EXPECT_LE(far.x(), 130);
    EXPECT_GT(far.x(), 129.999);
    const QPointF some = Leash::rubber(0, 0, 0, 130, 100);
    EXPECT_NEAR(some.y(), 100 + 30 * (1 - std::exp(-1.0)), 1e-9);
}

TEST(Leash, WarmthGrowsSmoothlyOverEightMinutes)
{
    struct Case {
        std::int64_t since;
        std::int64_t now;
        double warmth;
    };
    const std::int64_t t = 1'700'000'000'000;
    // Times are in milliseconds, so 240000 is four minutes and gives half. A start of zero or less
    // counts as fully warm, and a clock that runs behind the start gives 0.
    const Case cases[] = {
        { 0, t, 1 }, { -5, 0, 1 }, { t, t, 0 }, { t, t + 240000, 0.5 }, { t, t + 480000, 1 }, { t, t + 9'000'000, 1 },
        { t, t - 1000, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Leash::warmth(c.since, c.now), c.warmth) << c.now - c.since;
}

// A rope on a 1000 x 800 screen with its gravity, as the desk steps it.
struct RopeRig {
    Rope rope;
    double gravity = 2.2 * 800;
    void step(double dt, double pegX, double pegY, double petX, double petY, double length)
    {
        rope.step(dt, pegX, pegY, petX, petY, length, gravity, 0, 0, 1000, 800);
    }
};

// Sixteen segments divide the span of 160 by 32 into steps of 10 and 2. Old points equal to the
// current ones mean no speed, because the rope's motion is held in their difference.
TEST(Rope, ResetLaysItStraightAtRest)
{
    Rope rope;
    EXPECT_FALSE(rope.laid());
    rope.reset(0, 0, 160, 32);
    EXPECT_TRUE(rope.laid());
    for (int i = 0; i < Rope::pointCount; ++i) {
        EXPECT_DOUBLE_EQ(rope.xs()[i], 10.0 * i);
        EXPECT_DOUBLE_EQ(rope.ys()[i], 2.0 * i);
        EXPECT_EQ(rope.oldXs()[i], rope.xs()[i]);
    }
}

TEST(Rope, StepsInFixedSlicesAndKeepsTheRest)
{
    RopeRig rig;
    // Shorter than one slice of 1 / 120 s, so the time is merely saved. The rope is laid all the
    // same, and a call that ran no slice doesn't count as a still one.
    rig.step(0.005, 100, 100, 200, 100, 100);
    EXPECT_TRUE(rig.rope.laid());
    EXPECT_DOUBLE_EQ(rig.rope.pending(), 0.005);
    EXPECT_EQ(rig.rope.stillCalls(), 0);
    rig.step(0.005, 100, 100, 200, 100, 100);
    EXPECT_NEAR(rig.rope.pending(), 0.01 - 1.0 / 120, 1e-12);
    EXPECT_GT(rig.rope.ys()[8], 100); // gravity pulled the middle down

    RopeRig big;
    // One call runs at most 8 slices, though 0.2 s holds 24. The unspent 0.133 s stays pending.
    big.step(0.2, 100, 100, 200, 100, 200);
    EXPECT_NEAR(big.rope.pending(), 0.2 - 8.0 / 120, 1e-12);
}

TEST(Rope, SettlesSleepsAndWakesWhenThePetMoves)
{
    RopeRig rig;
    int calls = 0;
    while (!rig.rope.asleep() && calls < 2000) {
        rig.step(1.0 / 60, 100, 700, 300, 700, 300);
        ++calls;
    }
    ASSERT_TRUE(rig.rope.asleep()) << "after " << calls << " calls";
    // A rope longer than the span lies on the floor or hangs below its ends.
    EXPECT_GT(rig.rope.ys()[8], 700);
    EXPECT_LE(rig.rope.ys()[8], 800);
    const double middle = rig.rope.ys()[8];
    // A shift of 0.2 points is too small to wake the rope, so its points must stay exactly where
    // they were; a shift to 301 does wake it.
    rig.step(1.0 / 60, 100, 700, 300.2, 700, 300);
    EXPECT_TRUE(rig.rope.asleep());
    EXPECT_EQ(rig.rope.ys()[8], middle);
    rig.step(1.0 / 60, 100, 700, 301, 700, 300);
    EXPECT_FALSE(rig.rope.asleep());
}

// The ends are 500 apart on a length of 300. The end points must stay pinned exactly, so the
// stretch has to go into the segments, and the sag shrinks to under 2 points.
TEST(Rope, IsPulledStraightWhenTheEndsAreTooFarApart)
{
    RopeRig rig;
    for (int i = 0; i < 240; ++i)
        rig.step(1.0 / 60, 100, 400, 600, 400, 300);
    for (int i = 1; i < Rope::segments; ++i)
        EXPECT_NEAR(rig.rope.ys()[i], 400, 2.0) << i;
    EXPECT_DOUBLE_EQ(rig.rope.xs()[0], 100);
    EXPECT_DOUBLE_EQ(rig.rope.xs()[16], 600);
}

TEST(Rope, InnerPointsStayOnTheScreen)
{
    RopeRig rig;
    rig.rope.reset(50, 780, 60, 780);
    // A hard downward kick from 20 points above the floor tries to drive the rope through it. The
    // loop leaves out both end points, which follow peg and pet.
    rig.rope.kick(40, 0, 1);
    for (int i = 0; i < 120; ++i) {
        rig.step(1.0 / 60, 50, 780, 60 + i, 780, 400);
        for (int p = 1; p < Rope::segments; ++p) {
            ASSERT_GE(rig.rope.ys()[p], 0);
            ASSERT_LE(rig.rope.ys()[p], 800);
            ASSERT_GE(rig.rope.xs()[p], 0);
            ASSERT_LE(rig.rope.xs()[p], 1000);
        }
    }
}

TEST(Rope, KickPushesTheMiddleMostAndWakes)
{
    Rope rope;
    rope.reset(0, 0, 160, 0);
    rope.kick(2, 0, 1);
    // A kick moves the old points backwards, which reads as forward speed at the next slice. Its
    // strength follows a half sine along the rope: 0 at the ends, the full 2 at point 8 and about
    // 1.41 at point 4.
    EXPECT_DOUBLE_EQ(rope.oldYs()[0], 0);
    EXPECT_DOUBLE_EQ(rope.oldYs()[16], 0);
    EXPECT_DOUBLE_EQ(rope.oldYs()[8], -2);
    EXPECT_NEAR(rope.oldYs()[4], -2 * std::sin(M_PI / 4), 1e-12);
    EXPECT_FALSE(rope.asleep());
}

TEST(Rope, BadNumbersLeaveItAsItWas)
{
    RopeRig rig;
    rig.step(1.0 / 60, 100, 100, 200, 100, 200);
    const Rope before = rig.rope;
    rig.step(nan, 100, 100, 200, 100, 200);
    rig.step(1.0 / 60, 100, nan, 200, 100, 200);
    rig.step(-1, 100, 100, 200, 100, 200);
    rig.step(1.0 / 60, 100, 100, std::numeric_limits<double>::infinity(), 100, 200);
    rig.rope.kick(nan, 0, 1);
    EXPECT_EQ(rig.rope.xs(), before.xs());
    EXPECT_EQ(rig.rope.ys(), before.ys());
    EXPECT_EQ(rig.rope.pending(), before.pending());
    // One good step follows because the old points aren't compared above; a NaN stored there would
    // surface now.
    rig.step(1.0 / 60, 100, 100, 200, 100, 200);
    for (double y : rig.rope.ys())
        EXPECT_TRUE(std::isfinite(y));
}

}
}
