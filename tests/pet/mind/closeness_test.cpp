/*
 * Checks how the pet reacts to the cursor being near. Feelings become a Lean, which says how
 * strongly it avoids or approaches; a Closeness object takes in cursor sightings through see() and
 * touches through touched(), and react() turns both into a step or nothing. The object remembers
 * earlier steps and touches, so the order of calls and their times matter. trip() and spot() are
 * static and judge journeys and resting places without that memory.
 */
#include "pet/core/feelings.h"
#include "pet/mind/closeness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace pemmo {
namespace {

constexpr std::int64_t t0 = 1'700'000'000'000;
// Distances below are best read in pet sizes: with 100, a gap of 150 is 1.5 sizes.
constexpr double size = 100.0;

TEST(Lean, FromFeelings)
{
    Feelings calm;
    calm.hurt = 0.25;
    EXPECT_EQ(Lean::of(calm).avoid, 0.0);
    Feelings hurt;
    hurt.hurt = 1.0;
    hurt.rest = 0.0;
    EXPECT_EQ(Lean::of(hurt).avoid, 1.0);
    EXPECT_EQ(Lean::of(hurt).approach, 0.0);
    Feelings fond;
    fond.warmth = 0.9;
    fond.rest = 0.3;
    fond.cling = 0.8;
    fond.zest = 1.2;
    EXPECT_EQ(Lean::of(fond), (Lean { 0.0, 0.8, 1.2 }));
    EXPECT_TRUE(Lean {}.isNeutral());
}

TEST(Closeness, SmoothsAndTracksMovement)
{
    Closeness near;
    near.see(t0, true, 100, 0);
    EXPECT_EQ(near.smoothX, 100);
    EXPECT_FALSE(near.moving);
    near.see(t0 + 30'000, false, 200, 0);
    // The first sighting sets the smoothed position outright; later ones close the gap with a time
    // constant of 30 s. After 30 s, 1 - 1/e of the 100 is covered, giving about 163.2.
    EXPECT_NEAR(near.smoothX, 100 + 100 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_FALSE(near.moving); // 30 s later is no movement
    near.see(t0 + 30'500, false, 210, 0);
    EXPECT_TRUE(near.moving);
    near.follows = 2;
    // A sighting with the flag set clears the follow count, so the pet may follow again once the
    // cursor has rested.
    near.see(t0 + 40'000, true, 210, 0);
    EXPECT_EQ(near.follows, 0);
    near.touched(t0 + 41'000, 0, 0);
    EXPECT_EQ(near.lastTouch, t0 + 41'000);
}

TEST(Closeness, AWaryPetSidlesAtMostEveryFiveSeconds)
{
    const Lean wary { 1.0, 0.0, 1.0 };
    Closeness near;
    near.see(t0, true, 0, 0);
    const auto step = near.react(t0, true, wary, 100, 0, 0.0, 0.0, size);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->kind, NearKind::sidle);
    // The cursor is at 0 and the pet at 100, so straight away means angle 0. The zero draw turns
    // that by -0.45 radians, and the step is 1.1 sizes long.
    EXPECT_NEAR(step->x, 100 + 110 * std::cos(-0.45), 1e-9);
    EXPECT_NEAR(step->y, 110 * std::sin(-0.45), 1e-9);
    EXPECT_NEAR(step->speed, 1.6, 1e-12);
    // The refused call must not restart the wait, or the one 1 ms later would fail too.
    EXPECT_FALSE(near.react(t0 + 4'999, true, wary, 100, 0, 0.0, 0.0, size));
    EXPECT_TRUE(near.react(t0 + 5'000, true, wary, 100, 0, 0.0, 0.7, size));
    // Far from the cursor, or a wary pet never follows or approaches.
    EXPECT_FALSE(near.react(t0 + 20'000, true, wary, 300, 0, 0.0, 0.0, size));
    EXPECT_FALSE(near.react(t0 + 20'000, true, Lean { 0.5, 1.0, 1.0 }, 1000, 0, 0.0, 0.0, size));
}

TEST(Closeness, AFondPetFollowsAMovingCursorThreeTimes)
{
    const Lean fond { 0.0, 1.0, 1.0 };
    Closeness near;
    near.see(t0, true, 0, 0);
    int follows = 0;
    std::int64_t t = t0;
    // The pet is held at 300 and the loop lasts 6 s, so it is the limit of three follows that ends
    // them, not the distance. A touch then clears the count.
    for (int i = 0; i < 30; ++i) {
        t += 200;
        near.see(t, false, 0, 0);
        ASSERT_TRUE(near.moving);
        if (const auto step = near.react(t, false, fond, 300, 0, 0.0, 0.0, size)) {
            EXPECT_EQ(step->kind, NearKind::follow);
            EXPECT_NEAR(step->x, 255, 1e-9); // 0.45 sizes closer
            ++follows;
        }
    }
    EXPECT_EQ(follows, 3);
    near.touched(t + 100, 0, 0);
    near.see(t + 300, false, 0, 0);
    EXPECT_TRUE(near.react(t + 300, false, fond, 300, 0, 0.0, 0.0, size));
    // Never closer than 1.5 sizes.
    Closeness close;
    close.see(t0, true, 0, 0);
    close.see(t0 + 100, false, 0, 0);
    // 0.45 sizes closer would be 115, inside the limit, so the target is held at 150.
    const auto step = close.react(t0 + 100, false, fond, 160, 0, 0.0, 0.0, size);
    ASSERT_TRUE(step);
    EXPECT_NEAR(step->x, 150, 1e-9);
}

TEST(Closeness, ApproachesARestingCursor)
{
    const Lean fond { 0.0, 0.5, 1.0 };
    Closeness near;
    near.see(t0, true, 0, 0);
    const auto step = near.react(t0, true, fond, 400, 0, 0.0, 0.0, size);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->kind, NearKind::approach);
    // Unlike a follow, an approach goes the whole way, from 400 to 1.5 sizes from the cursor. The
    // next one has to wait 60 s.
    EXPECT_NEAR(step->x, 150, 1e-9);
    EXPECT_NEAR(step->speed, 0.9, 1e-12);
    EXPECT_FALSE(near.react(t0 + 59'999, true, fond, 400, 0, 0.0, 0.0, size));
    EXPECT_TRUE(near.react(t0 + 60'000, true, fond, 400, 0, 0.0, 0.0, size));

    // A cursor 6 sizes away waits for ten quiet minutes after an approach or touch.
    Closeness far;
    far.see(t0, true, 0, 0);
    far.touched(t0, 0, 0);
    EXPECT_FALSE(far.react(t0 + 599'999, true, fond, 600, 0, 0.0, 0.0, size));
    EXPECT_TRUE(far.react(t0 + 600'000, true, fond, 600, 0, 0.0, 0.0, size));
}

TEST(Closeness, Trips)
{
    const DeskPoint cursor { 0, 0 };
    const DeskPoint from { 500, 0 };
    const DeskPoint nearer { 200, 0 };
    const DeskPoint away { 800, 0 };
    EXPECT_EQ(Closeness::trip(cursor, Lean {}, from, nearer, size, 0, 0), Trip {});
    EXPECT_EQ(Closeness::trip(cursor, Lean { 1.0, 0, 1 }, from, nearer, size, 0.5, 0.4), (Trip { 1.8, true, true }));
    EXPECT_EQ(Closeness::trip(cursor, Lean { 1.0, 0, 1 }, from, away, size, 0.0, 0.6), (Trip { 1.0, false, false }));
    EXPECT_EQ(Closeness::trip(cursor, Lean { 0, 0.5, 1 }, from, nearer, size, 0, 0), (Trip { 0.9, false, false }));
    // Going from 500 to 480 closes only 0.2 sizes, too little to count as coming nearer, so the
    // trip stays an ordinary one.
    EXPECT_EQ(Closeness::trip(cursor, Lean { 0, 0.5, 1 }, from, { 480, 0 }, size, 0, 0), Trip {});
}

TEST(Closeness, Spots)
{
    // Without a lean the spot furthest from the pet wins, (900, 0). When avoiding, (100, 0) wins
    // because it is 900 from the cursor, against about 671 and 100 for the others. When
    // approaching, (400, 300) is chosen and its midpoint with the cursor is (700, 150).
    const std::array<DeskPoint, 3> candidates { { { 100, 0 }, { 900, 0 }, { 400, 300 } } };
    const DeskPoint pet { 0, 0 };
    const DeskPoint cursor { 1000, 0 };
    EXPECT_EQ(Closeness::spot(candidates, Lean {}, pet, cursor, size, 1500), (DeskPoint { 900, 0 }));
    EXPECT_EQ(Closeness::spot({}, Lean {}, pet, cursor, size, 1500), pet);
    // Avoiding: away from the cursor wins over far from the pet.
    EXPECT_EQ(Closeness::spot(candidates, Lean { 1.0, 0, 1 }, pet, cursor, size, 1500), (DeskPoint { 100, 0 }));
    // Approaching: near the cursor but not on top of it, then pulled halfway in.
    EXPECT_EQ(Closeness::spot(candidates, Lean { 0, 1.0, 1 }, { 500, 0 }, cursor, size, 1500), (DeskPoint { 700, 150 }));
    // Pulled within 1.5 sizes, it is pushed back out to exactly 1.5 sizes.
    const std::array<DeskPoint, 1> close { { { 1000, 200 } } };
    const DeskPoint sought = Closeness::spot(close, Lean { 0, 1.0, 1 }, { 500, 0 }, cursor, size, 1500);
    EXPECT_NEAR(sought.x, 1000, 1e-9);
    EXPECT_NEAR(sought.y, 150, 1e-9);
    const std::array<DeskPoint, 1> onCursor { { { 1000, 0 } } };
    // On the cursor itself there is no direction to push along, so the pet is sent to the right.
    const DeskPoint pushed = Closeness::spot(onCursor, Lean { 0, 1.0, 1 }, { 1000, 0 }, cursor, size, 1500);
    EXPECT_EQ(pushed, (DeskPoint { 1150, 0 }));
}

}
}
