/*
 * Checks the planning stage of the pet's moves: Moves::plan takes a move, the room, a random
 * source, a start and a size, and returns a plan or nothing when the room is too small. The plan
 * fixes the end point, duration, direction, turning points, puffs and cues in advance, so that
 * sampling needs no further chance. Room bounds are left, top, right and bottom limits for the
 * position itself and may be reached exactly. Random draws come from seeded generators, which
 * makes a plan repeatable.
 */
#include "pet/desk/motion/move_plan.h"

#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

// A wide screen's room for a size-100 pet.
constexpr MoveArea wide { 0, 0, 1000, 700 };

// A refusal is recorded as a failure and replaced by an empty plan, so the caller goes on and
// reports its own mismatches instead of reading an empty optional.
MovePlan planned(Move move, const MoveArea& area, double x, double y, double size = 100, std::uint64_t seed = 5)
{
    Random random(seed);
    const std::optional<MovePlan> plan = Moves::plan(move, area, random, x, y, size);
    if (!plan)
        ADD_FAILURE() << enumName(move) << " did not fit";
    return plan.value_or(MovePlan {});
}

TEST(MovePlan, EveryMoveFitsRoomySpaceAndStaysInside)
{
    for (const MoveSpec& entry : moveCatalogue) {
        // Twenty seeds vary the random parts of a plan, so the bounds have to hold for whatever is
        // drawn and not for one lucky run.
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            Random random(seed);
            const std::optional<MovePlan> plan = Moves::plan(entry.move, wide, random, 500, 400, 100);
            ASSERT_TRUE(plan.has_value()) << enumName(entry.move) << " seed " << seed;
            EXPECT_EQ(plan->move, entry.move);
            EXPECT_EQ(plan->fromX, 500);
            EXPECT_EQ(plan->fromY, 400);
            EXPECT_GE(plan->toX, 0);
            EXPECT_LE(plan->toX, 1000);
            EXPECT_GE(plan->toY, 0);
            EXPECT_LE(plan->toY, 700);
            EXPECT_GT(plan->duration, 0);
            for (std::size_t i = 1; i < plan->puffs.size(); ++i)
                EXPECT_LE(plan->puffs[i - 1].at, plan->puffs[i].at);
        }
    }
}

TEST(MovePlan, SideMovesGoRightOnATieAndEdgeMovesUseTheLeftEdge)
{
    // From 500 both sides offer 500 points, and the tie goes right. The duration is 1.3 s: half a
    // second for the distance and a fixed 0.8.
    const MovePlan dash = planned(Move::dash, wide, 500, 400);
    EXPECT_EQ(dash.d, 1);
    EXPECT_EQ(dash.toX, 1000); // min(500, max(550, 400))
    EXPECT_DOUBLE_EQ(dash.duration, 500.0 / 1000 + 0.8);
    EXPECT_EQ(dash.puffs.size(), 3u);

    // On the same tie the climb takes the left edge: mx is the wall itself and my the top of the
    // climb at 120. It comes down at 40, a little away from the wall.
    const MovePlan climb = planned(Move::wallClimb, wide, 500, 400);
    EXPECT_EQ(climb.d, -1);
    EXPECT_EQ(climb.mx, 0);
    EXPECT_EQ(climb.my, 400 - 280);
    EXPECT_EQ(climb.toX, 40);
    EXPECT_EQ(climb.n, 4);
    EXPECT_EQ(climb.puffs[0], (MovePuff { 0.8, 1, 0, 0.2 }));
    EXPECT_EQ(climb.cues[0], (MoveCue { 0.62, EyeGesture::curious }));

    // From 800 the right edge is nearer. The slide starts its way down at 315, which is 0.55 of
    // the room's height above the bottom, and ends 50 points in from the edge.
    const MovePlan slide = planned(Move::edgeSlide, { 0, 0, 1000, 700 }, 800, 400);
    EXPECT_EQ(slide.d, 1);
    EXPECT_EQ(slide.mx, 1000);
    EXPECT_EQ(slide.toX, 950);
    EXPECT_EQ(slide.toY, 700);
    EXPECT_DOUBLE_EQ(slide.my, 700 - 0.55 * 700);
}

TEST(MovePlan, RoomTests)
{
    struct Case {
        Move move;
        MoveArea area;
        double x;
        double y;
        bool fits;
    };
    // Limits are tested on both sides where they matter. Two hops of 90 need 180, so a width of
    // 250 fits and 170 doesn't; a ledge peek needs 150 points above the pet, with exactly 150
    // still accepted.
    const Case cases[] = {
        { Move::twirl, wide, 500, 0, true }, // a spin on the spot at the very top
        { Move::skip, { 0, 0, 250, 700 }, 0, 400, true }, // two hops of 90
        { Move::skip, { 0, 0, 170, 700 }, 0, 400, false }, // one hop only
        { Move::ledgePeek, wide, 500, 150, true },
        { Move::ledgePeek, wide, 500, 149, false },
        { Move::bounceDown, wide, 500, 20, false }, // too near the top to hop
        { Move::figureEight, { 0, 0, 110, 700 }, 50, 400, false },
        { Move::zoomies, { 0, 0, 60, 60 }, 30, 30, false }, // cramped
        { Move::scoot, { 0, 0, 80, 700 }, 0, 400, false },
    };
    for (const Case& c : cases) {
        Random random(3);
        EXPECT_EQ(Moves::plan(c.move, c.area, random, c.x, c.y, 100).has_value(), c.fits) << enumName(c.move);
    }
    // With no room above, the twirl's hop height drops to 0 and the move still goes ahead.
    EXPECT_EQ(planned(Move::twirl, wide, 500, 0).a, 0);
    EXPECT_EQ(planned(Move::skip, { 0, 0, 250, 700 }, 0, 400).n, 2);
}

// Landings are shares of the move's duration. The gaps shrink by sqrt(0.55), about 0.742, since
// time in the air goes with the root of the height and a hop reaches 0.55 of the one before:
// 0.2308 * 0.742 = 0.1711. The fourth landing falls on 0.84.
TEST(MovePlan, BounceLandsOnTheBottomAtItsLandings)
{
    EXPECT_DOUBLE_EQ(Moves::bounceLanding(1), 0.3111674940271889);
    EXPECT_DOUBLE_EQ(Moves::bounceLanding(2), 0.5419354838709677);
    EXPECT_DOUBLE_EQ(Moves::bounceLanding(3), 0.7130776055859216);
    EXPECT_DOUBLE_EQ(Moves::bounceLanding(4), 0.84);
    for (const double y : { 100.0, 400.0, 690.0 }) {
        Random random(1);
        const std::optional<MovePlan> plan = Moves::plan(Move::bounceDown, wide, random, 500, y, 100);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->toY, 700);
        // The first height is 1.1 sizes, cut to the room above: 100 at y 100, but 110 at y 400 and
        // 690.
        EXPECT_DOUBLE_EQ(plan->a, std::min(1.1 * 100, y));
        EXPECT_DOUBLE_EQ(plan->puffs[0].at, 0.3111674940271889);
        EXPECT_DOUBLE_EQ(plan->puffs[1].at, 0.5419354838709677);
    }
}

TEST(MovePlan, LoopsReturnToTheStartWithTheirCentreInside)
{
    const MovePlan eight = planned(Move::figureEight, wide, 20, 400);
    EXPECT_EQ(eight.toX, 20);
    EXPECT_EQ(eight.mx, 170); // pushed in so the loop fits
    // Starting near the right edge, the tail chase circles to the left around a centre 100 points
    // in, and still ends where it began.
    const MovePlan chase = planned(Move::chaseTail, wide, 950, 400);
    EXPECT_EQ(chase.toX, 950);
    EXPECT_EQ(chase.d, -1);
    EXPECT_EQ(chase.mx, 850);
    EXPECT_EQ(chase.n, 2);
    const MovePlan peek = planned(Move::ledgePeek, wide, 500, 400);
    EXPECT_EQ(peek.toX, 500);
    EXPECT_EQ(peek.toY, 400);
    // The peek's turning point is the top of the room, while its end is the starting height.
    EXPECT_EQ(peek.my, 0);
}

TEST(MovePlan, ZoomiesPathAndTiming)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Random random(seed);
        const std::optional<MovePlan> plan = Moves::plan(Move::zoomies, wide, random, 500, 400, 100);
        if (!plan)
            continue;
        EXPECT_GE(plan->n, 6);
        EXPECT_LE(plan->n, 8);
        // Waypoints are stored flat as x, y pairs, one more than there are legs: 6 legs give 14
        // numbers and 7 running lengths. The last x is therefore the second number from the end.
        ASSERT_EQ(plan->pts.size(), static_cast<std::size_t>(2 * (plan->n + 1)));
        ASSERT_EQ(plan->cum.size(), static_cast<std::size_t>(plan->n + 1));
        EXPECT_GE(plan->cum.back(), 200);
        EXPECT_GE(plan->duration, 3.2);
        EXPECT_LE(plan->duration, 5.6);
        EXPECT_EQ(plan->leans.front(), 0);
        EXPECT_EQ(plan->leans.back(), 0);
        for (const double lean : plan->leans)
            EXPECT_LE(std::abs(lean), 18);
        EXPECT_EQ(plan->toX, plan->pts[plan->pts.size() - 2]);
        EXPECT_EQ(plan->cues.front().gesture, EyeGesture::sparkleExcited);
    }
    // The same seed replays the same run.
    EXPECT_EQ(planned(Move::zoomies, wide, 500, 400, 100, 9), planned(Move::zoomies, wide, 500, 400, 100, 9));
}

TEST(MovePlan, BadInputIsClampedOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Random random(1);
    EXPECT_FALSE(Moves::plan(Move::twirl, wide, random, 500, 400, nan));
    EXPECT_FALSE(Moves::plan(Move::twirl, wide, random, 500, 400, 0));
    EXPECT_FALSE(Moves::plan(Move::twirl, { 0, nan, 100, 100 }, random, 500, 400, 100));
    // A bad start is repaired, unlike a bad size or area, which is refused: NaN becomes the left
    // limit, and 5000 is clamped to the bottom.
    const MovePlan fromNowhere = planned(Move::twirl, wide, nan, 5000);
    EXPECT_EQ(fromNowhere.fromX, 0);
    EXPECT_EQ(fromNowhere.fromY, 700);
    // An inverted area is a zero-width one: nothing sideways fits, a twirl still does.
    EXPECT_FALSE(Moves::plan(Move::dash, { 300, 0, 100, 700 }, random, 200, 400, 100));
    // The right limit is raised to the left one, so a start at 200 moves to 300.
    EXPECT_EQ(planned(Move::twirl, { 300, 0, 100, 700 }, 200, 400).fromX, 300);
}

}
}
