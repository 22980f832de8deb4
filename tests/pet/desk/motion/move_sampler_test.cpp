/*
 * Checks the second stage of a move: Moves::sample turns a finished plan and a progress from 0 to
 * 1 into one frame with position, spin, gather, rise, step phase and gaze. Sampling depends on
 * nothing but its arguments, so frames may be taken in any order and a frame object may be reused.
 * Plans mostly come from Moves::plan with a fixed seed, which keeps the expected numbers stable. A
 * few are built or altered by hand to reach states the planner wouldn't produce.
 */
#include "pet/desk/motion/move_sampler.h"

#include "pet/desk/motion/move_plan.h"
#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

constexpr MoveArea wide { 0, 0, 1000, 700 };

// An empty plan stands in for a refusal after the failure is recorded, so the calling test can
// finish.
MovePlan planned(Move move, double x = 500, double y = 400, std::uint64_t seed = 5)
{
    Random random(seed);
    const std::optional<MovePlan> plan = Moves::plan(move, wide, random, x, y, 100);
    if (!plan)
        ADD_FAILURE() << enumName(move) << " did not fit";
    return plan.value_or(MovePlan {});
}

// Uses a new frame per call, so nothing carries over. The reuse test calls Moves::sample directly
// for that reason.
MoveFrame sampled(const MovePlan& plan, double u)
{
    MoveFrame frame;
    Moves::sample(plan, frame, u);
    return frame;
}

TEST(MoveSampler, ANewFrameIsStill)
{
    const MoveFrame frame;
    // Unlike the other numbers, the step phase starts at -1, so it can be told apart from a phase
    // of 0.
    EXPECT_EQ(frame.stepPhase, -1);
    EXPECT_FALSE(frame.look);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.spin, 0);
}

TEST(MoveSampler, EveryMoveStartsAtItsStartAndEndsAtItsEnd)
{
    for (const MoveSpec& entry : moveCatalogue) {
        // Starts close to the left edge, in the middle and close to the right edge bring out
        // mirrored directions and clamped paths.
        for (const double x : { 20.0, 500.0, 960.0 }) {
            const MovePlan plan = planned(entry.move, x, 400);
            const MoveFrame start = sampled(plan, 0);
            EXPECT_NEAR(start.x, plan.fromX, 1e-9) << enumName(entry.move) << " at " << x;
            EXPECT_NEAR(start.y, plan.fromY, 1e-9) << enumName(entry.move) << " at " << x;
            const MoveFrame end = sampled(plan, 1);
            EXPECT_NEAR(end.x, plan.toX, 1e-9) << enumName(entry.move) << " at " << x;
            EXPECT_NEAR(end.y, plan.toY, 1e-9) << enumName(entry.move) << " at " << x;
            for (int i = 0; i <= 200; ++i) {
                const MoveFrame frame = sampled(plan, i / 200.0);
                ASSERT_TRUE(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.spin)
                    && std::isfinite(frame.gather) && std::isfinite(frame.rise) && std::isfinite(frame.stepPhase))
                    << enumName(entry.move) << " at " << i / 200.0;
                // The bounds are compared without tolerance, so a sway or hop has to be clamped
                // and can't overshoot by even a rounding error.
                EXPECT_GE(frame.x, 0);
                EXPECT_LE(frame.x, 1000);
                EXPECT_GE(frame.y, 0);
                EXPECT_LE(frame.y, 700);
            }
        }
    }
}

TEST(MoveSampler, KeyTimes)
{
    struct Case {
        Move move;
        double u;
        double x;
        double y;
        double spin;
        double gather;
        double rise;
    };
    // Expected values such as climb.mx and cartwheel.a are read from these same plans, so the
    // cases follow the planner and test just the sampling.
    const MovePlan twirl = planned(Move::twirl);
    const MovePlan dash = planned(Move::dash);
    const MovePlan climb = planned(Move::wallClimb);
    const MovePlan cartwheel = planned(Move::cartwheel);
    const Case cases[] = {
        // Top of the twirl's hop: half a turn, stretched and lifted.
        { Move::twirl, 0.5, 500, 400 - 35, 180, -0.15, 0.4 },
        { Move::twirl, 1, 500, 400, 360, 0, 0 },
        // The dash has covered 0.85 of its way when it starts to brake.
        { Move::dash, 0.7, lerp(500, dash.toX, 0.85), 400, 10, -0.15, 0 },
        // On top of the wall, tilted against it.
        { Move::wallClimb, 0.65, climb.mx, climb.my, 28, 0, 0.3 },
        // Half way over in the cartwheel.
        { Move::cartwheel, 0.49, lerp(500, cartwheel.toX, 0.5), 400 - cartwheel.a, 180, -0.2, 1 },
    };
    for (const Case& c : cases) {
        // Picks the plan for the case's move. Cartwheel is the fallback, so a case for a further
        // move needs its own branch here or it would be checked against the wrong plan.
        const MovePlan& plan = c.move == Move::twirl ? twirl
            : c.move == Move::dash                   ? dash
            : c.move == Move::wallClimb              ? climb
                                                     : cartwheel;
        const MoveFrame frame = sampled(plan, c.u);
        const std::string label = std::string(enumName(c.move)) + " at " + std::to_string(c.u);
        EXPECT_NEAR(frame.x, c.x, 1e-9) << label;
        EXPECT_NEAR(frame.y, c.y, 1e-9) << label;
        EXPECT_NEAR(frame.spin, c.spin, 1e-9) << label;
        EXPECT_NEAR(frame.gather, c.gather, 1e-9) << label;
        EXPECT_NEAR(frame.rise, c.rise, 1e-9) << label;
    }
    const MoveFrame onTheWall = sampled(climb, 0.65);
    EXPECT_TRUE(onTheWall.look);
    EXPECT_NEAR(onTheWall.lookX, 0.9, 1e-12); // away from the left wall it climbed
    EXPECT_NEAR(onTheWall.lookY, 0.45, 1e-12);
}

TEST(MoveSampler, BounceLandsAtItsLandingsAndEachHopIsLower)
{
    const MovePlan plan = planned(Move::bounceDown);
    for (const int k : { 1, 2, 3 })
        EXPECT_NEAR(sampled(plan, Moves::bounceLanding(k)).y, plan.toY, 1e-9) << k;
    for (const int k : { 1, 2 }) {
        // The middle of the time between two landings is the top of that hop. With a first height
        // of 110 the tops are 60.5 and then 33.3 points above the bottom.
        const double top = sampled(plan, (Moves::bounceLanding(k) + Moves::bounceLanding(k + 1)) / 2).y;
        EXPECT_NEAR(plan.toY - top, plan.a * std::pow(0.55, k), 1e-9) << k;
    }
}

TEST(MoveSampler, TiptoeLooksOnlyLateInEachStep)
{
    const MovePlan plan = planned(Move::tiptoe);
    // One step's share of the progress, so 1.7 * step means 0.7 of the way through the second
    // step. The gaze is off at 0.5 of a step and on at 0.7, and it switches sides: -0.85 in the
    // first step, 0.6 in the second.
    const double step = 1.0 / plan.n;
    EXPECT_FALSE(sampled(plan, 0.5 * step).look);
    const MoveFrame first = sampled(plan, 0.7 * step);
    EXPECT_TRUE(first.look);
    EXPECT_DOUBLE_EQ(first.lookX, -0.85);
    const MoveFrame second = sampled(plan, 1.7 * step);
    EXPECT_TRUE(second.look);
    EXPECT_DOUBLE_EQ(second.lookX, 0.6);
    // Close to the finish the gaze is released, so the move doesn't end on a sideways look.
    EXPECT_FALSE(sampled(plan, 0.98).look);
}

TEST(MoveSampler, ReusedFrameIsRefilledAndProgressIsClamped)
{
    const MovePlan plan = planned(Move::tiptoe);
    MoveFrame frame;
    // Leaves the frame with its gaze switched on. Sampling must then overwrite the whole frame,
    // since a field left from the earlier call would make it differ from a fresh one.
    Moves::sample(plan, frame, 0.7 / plan.n);
    ASSERT_TRUE(frame.look);
    Moves::sample(plan, frame, 0.5);
    EXPECT_EQ(frame, sampled(plan, 0.5));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const MoveSpec& entry : moveCatalogue) {
        const MovePlan each = planned(entry.move);
        // NaN and negative progress count as the start, and infinity as the end. Exact equality
        // also rules out NaN in a compared field.
        EXPECT_EQ(sampled(each, nan), sampled(each, 0)) << enumName(entry.move);
        EXPECT_EQ(sampled(each, -3), sampled(each, 0)) << enumName(entry.move);
        EXPECT_EQ(sampled(each, std::numeric_limits<double>::infinity()), sampled(each, 1)) << enumName(entry.move);
    }
}

TEST(MoveSampler, SwaysAreClampedIntoTheAreaAndBadPlansStayFinite)
{
    MovePlan flat;
    flat.move = Move::scurry;
    flat.fromX = 0;
    flat.toX = 100;
    // The area has no height, so the sway of 50 must be flattened to 0 at each of the 21 samples.
    flat.area = { 0, 0, 100, 0 };
    flat.size = 100;
    flat.a = 50;
    flat.n = 5;
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(sampled(flat, i / 20.0).y, 0);

    // Combines a NaN start, a zero duration and no waypoints. The loop below runs the same plan as
    // four different moves, so each one's own arithmetic meets the bad values.
    MovePlan broken;
    broken.move = Move::zoomies; // no waypoints at all
    broken.fromX = std::numeric_limits<double>::quiet_NaN();
    broken.area = { 0, 0, 50, 50 };
    broken.duration = 0;
    for (const Move move : { Move::zoomies, Move::bounceDown, Move::skip, Move::tiptoe }) {
        broken.move = move;
        const MoveFrame frame = sampled(broken, 0.5);
        EXPECT_TRUE(std::isfinite(frame.x) && std::isfinite(frame.y)) << enumName(move);
    }

    // A zoomies path planned for a pet of no size still samples finite numbers.
    MovePlan sizeless = planned(Move::zoomies);
    // The size is cleared after planning because the planner refuses a size of 0.
    sizeless.size = 0;
    const MoveFrame running = sampled(sizeless, 0.5);
    EXPECT_TRUE(std::isfinite(running.stepPhase) && std::isfinite(running.spin) && std::isfinite(running.gather));
}

}
}
