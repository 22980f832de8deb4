/*
 * Checks the speed lines and after-images that trail a moving pet. Each advance feeds in one
 * frame's time, centre, radius and velocity; from these the class keeps a bounded list of past
 * positions, a smoothed velocity and the last sharp turn. Painting then draws from that history,
 * and the counts of lines and ghosts are read after it. The back path is a separate step:
 * measureBack must run before back, backAt and backCount are asked, and it has to be repeated when
 * the time limit changes.
 */
#include "pet/desk/painting/streaks.h"

#include "tests/pet/desk/trace_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

using tracetest::changedPixels;
using tracetest::render;

// Moves the pet in a straight line at `speed` along `angle` for `frames` 60 Hz frames.
void run(Streaks& streaks, double& x, double& y, double speed, double angle, int frames, double radius = 30)
{
    const double vx = speed * std::cos(angle);
    const double vy = speed * std::sin(angle);
    for (int i = 0; i < frames; ++i) {
        // The position moves before it is reported, so each frame's place and velocity agree. The
        // caller's x and y are changed too, which lets a second run go on from where the first
        // ended.
        x += vx / 60;
        y += vy / 60;
        streaks.advance(1.0 / 60, x, y, radius, vx, vy);
    }
}

TEST(Streaks, WhatIsDrawnDependsOnSpeed)
{
    struct Case {
        double speed;
        bool lines;
        bool ghosts;
    };
    // Lines begin somewhere between 230 and 300 and ghosts between 346 and 400, so there is a band
    // of speeds with lines alone. Even the fastest run ends at x = 900, inside the picture.
    const Case cases[] = {
        { 0, false, false }, { 230, false, false }, { 300, true, false }, { 346, true, false }, { 400, true, true },
        { 1600, true, true },
    };
    for (const Case& c : cases) {
        Streaks streaks;
        double x = 100;
        double y = 200;
        run(streaks, x, y, c.speed, 0, 30);
        const QImage image = render(1000, 400, [&](Canvas& canvas) { streaks.paint(canvas, {}); });
        EXPECT_EQ(streaks.linesDrawn() > 0, c.lines) << c.speed;
        EXPECT_EQ(streaks.ghostsDrawn() > 0, c.ghosts) << c.speed;
        EXPECT_EQ(changedPixels(image) > 0, c.lines || c.ghosts) << c.speed;
    }
}

TEST(Streaks, SamplesAreAtLeastFourMillisecondsApartAndBounded)
{
    Streaks streaks;
    for (int i = 0; i < 10; ++i)
        streaks.advance(0.002, i, 0, 30, 0, 0);
    // Frames come every 2 ms, so every second one is kept: x = 0, 2, 4, 6 and 8. Index 0 is the
    // oldest.
    EXPECT_EQ(streaks.sampleCount(), 5);
    EXPECT_DOUBLE_EQ(streaks.sample(1).x, 2);

    Streaks full;
    for (int i = 0; i < 120; ++i)
        full.advance(0.01, i, 0, 30, 0, 0);
    EXPECT_EQ(full.sampleCount(), Streaks::maxSamples);
    // With 120 samples offered, the oldest are dropped and the newest, x = 119, stays last.
    EXPECT_DOUBLE_EQ(full.sample(0).x, 120 - Streaks::maxSamples);
    EXPECT_DOUBLE_EQ(full.sample(Streaks::maxSamples - 1).x, 119);
}

TEST(Streaks, SmoothedVelocityFollowsAtFiveAndAHalfPerSecond)
{
    Streaks streaks;
    streaks.advance(0.1, 0, 0, 30, 100, 0);
    // The smoothed value starts at 0 and moves by 5.5 * 0.1 = 0.55 of the gap.
    EXPECT_DOUBLE_EQ(streaks.smoothed().x(), 55);
    streaks.advance(1, 0, 0, 30, 100, 0);
    // A whole second would give a factor of 5.5; it is held at 1, so the value lands on the target
    // and does not overshoot.
    EXPECT_DOUBLE_EQ(streaks.smoothed().x(), 100);
}

TEST(Streaks, OnlyTurnsSharperThanAboutSixtyThreeDegreesFreezeTheTraces)
{
    struct Case {
        double angle;
        bool sharp;
    };
    // The cosines 0.5 and 0.44 stand for 60 and about 63.9 degrees, one on each side of the limit.
    const Case cases[] = { { std::acos(0.5), false }, { std::acos(0.44), true }, { M_PI, true } };
    for (const Case& c : cases) {
        Streaks streaks;
        double x = 300;
        double y = 300;
        run(streaks, x, y, 900, 0, 20);
        run(streaks, x, y, 900, c.angle, 1);
        // A negative turnAt means that no sharp turn has been seen.
        EXPECT_EQ(streaks.turnAt() >= 0, c.sharp) << c.angle;
        if (c.sharp) {
            EXPECT_DOUBLE_EQ(streaks.turnSpeed(), 900);
            // The direction kept is the one from before the turn, because the frozen traces belong
            // to the old path.
            EXPECT_NEAR(streaks.turnDirection().x(), 1, 1e-9);
            // A sharp turn makes the smoothed velocity jump to the new one at once; easing over
            // would leave it pointing the old way for a while.
            EXPECT_NEAR(streaks.smoothed().x(), 900 * std::cos(c.angle), 1e-9);
        }
    }
}

TEST(Streaks, AReversalFadesTheOldTracesOverASixthOfASecond)
{
    Streaks streaks;
    double x = 400;
    double y = 200;
    run(streaks, x, y, 1200, 0, 20);
    run(streaks, x, y, 1200, M_PI, 1);
    // Right after the turn the back path holds only the centre: no curved lines yet,
    // only the frozen set in the old direction.
    streaks.measureBack(streaks.turnAt());
    EXPECT_EQ(streaks.backCount(), 1);
    EXPECT_FALSE(streaks.backAt(30, 15));
    render(800, 400, [&](Canvas& canvas) { streaks.paint(canvas, {}); }, "streaks_reversal");
    EXPECT_GT(streaks.linesDrawn(), 0);
    // Slow now: only the fading set draws, and it is gone after 0.16 s.
    streaks.advance(0.08, x, y, 30, -10, 0);
    render(800, 400, [&](Canvas& canvas) { streaks.paint(canvas, {}); });
    EXPECT_GT(streaks.linesDrawn(), 0);
    // Now 0.161 s have passed since the turn, just over the limit. The slow velocity keeps the new
    // direction, so no second turn starts the fade again.
    streaks.advance(0.081, x, y, 30, -10, 0);
    const QImage gone = render(800, 400, [&](Canvas& canvas) { streaks.paint(canvas, {}); });
    EXPECT_EQ(changedPixels(gone), 0);
}

TEST(Streaks, PositionsAgoInterpolateBetweenSamples)
{
    Streaks streaks;
    EXPECT_FALSE(streaks.at(0));
    streaks.advance(0.01, 0, 0, 30, 0, 0);
    streaks.advance(0.01, 10, 0, 30, 0, 0);
    streaks.advance(0.01, 30, 0, 30, 0, 0);
    // The samples were taken at 0.01, 0.02 and 0.03 s. Going back 0.005 s falls halfway between x
    // = 10 and 30, and 0.015 s halfway between 0 and 10.
    EXPECT_EQ(*streaks.at(0), QPointF(30, 0));
    EXPECT_NEAR(streaks.at(0.005)->x(), 20, 1e-9);
    EXPECT_NEAR(streaks.at(0.015)->x(), 5, 1e-9);
    // The oldest sample is only 0.02 s back, so there is no answer for 0.03 s.
    EXPECT_FALSE(streaks.at(0.03));
}

TEST(Streaks, BackPathWalksTheSamplesBackFromTheCentre)
{
    Streaks streaks;
    streaks.advance(0.01, 0, 0, 30, 0, 0);
    streaks.advance(0.01, 30, 0.005, 30, 0, 0); // too close to the next one to keep
    streaks.advance(0.01, 30, 0, 30, 0, 0);
    streaks.advance(0.01, 30, 40, 30, 0, 0);
    // A negative time sets no limit, so the path goes back through all samples.
    streaks.measureBack(-1);
    EXPECT_EQ(streaks.backCount(), 3); // centre (30, 40), (30, 0), (0, 0)
    EXPECT_EQ(*streaks.back(-5), QPointF(30, 40));
    EXPECT_EQ(*streaks.back(20), QPointF(30, 20));
    // The path runs 40 up to the corner and then 30 to the left, 70 in all. Distance 55 is 15 past
    // the corner, 71 is past the end, and a negative distance gives the centre.
    EXPECT_EQ(*streaks.back(55), QPointF(15, 0));
    EXPECT_FALSE(streaks.back(71));
    // The result is a direction of length 1, taken from the point at 20 towards the one 5 further
    // back.
    const QPointF up = *streaks.backAt(20, 5);
    EXPECT_NEAR(up.y(), -1, 1e-9);
    // Beyond the end the direction runs to the last point.
    const QPointF end = *streaks.backAt(60, 20);
    EXPECT_NEAR(end.x(), -1, 1e-9);
    // Only the samples at 0.03 and 0.04 s are later than this limit, so the path ends at (30, 0).
    streaks.measureBack(0.025);
    EXPECT_EQ(streaks.backCount(), 2);
}

TEST(Streaks, ABodyShapeBendsTheLineStarts)
{
    const auto pixels = [](BodyShape shape) {
        Streaks streaks;
        streaks.setShape(shape);
        streaks.setColor(0xFFFF9F1C);
        double x = 100;
        double y = 200;
        run(streaks, x, y, 1100, 0, 24, 40);
        return render(900, 400, [&](Canvas& canvas) { streaks.paint(canvas, { 0, 0 }); },
            shape == BodyShape::circle ? "streaks_circle" : "streaks_ghost");
    };
    const QImage circle = pixels(BodyShape::circle);
    const QImage ghost = pixels(BodyShape::ghost);
    EXPECT_GT(changedPixels(circle), 0);
    EXPECT_GT(changedPixels(ghost), 0);
    // Both runs share path, radius and colour, so a difference between the pictures can only come
    // from the shape.
    EXPECT_NE(circle, ghost);
}

TEST(Streaks, PaintingShiftsByTheOrigin)
{
    Streaks streaks;
    double x = 1500;
    double y = 200;
    run(streaks, x, y, 1200, 0, 20);
    // The run ends at x = 1900; with 1200 taken off it is at 700, inside the 800 wide picture.
    // Without the shift the whole trail lies beyond the right edge.
    const QImage shifted = render(800, 400, [&](Canvas& canvas) { streaks.paint(canvas, { 1200, 0 }); });
    EXPECT_GT(changedPixels(shifted), 0);
    const QImage off = render(800, 400, [&](Canvas& canvas) { streaks.paint(canvas, {}); });
    EXPECT_EQ(changedPixels(off), 0);
}

TEST(Streaks, BadFramesAreIgnored)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Streaks streaks;
    double x = 100;
    double y = 200;
    run(streaks, x, y, 900, 0, 10);
    const double clock = streaks.clock();
    streaks.advance(nan, x, y, 30, 900, 0);
    streaks.advance(1.0 / 60, nan, y, 30, 900, 0);
    streaks.advance(1.0 / 60, x, y, 30, std::numeric_limits<double>::infinity(), 0);
    streaks.advance(-1, x, y, 30, 900, 0);
    // One bad value rejects the whole frame, time included, so the clock must be exactly equal and
    // not just close.
    EXPECT_EQ(streaks.clock(), clock);
    EXPECT_TRUE(std::isfinite(streaks.smoothed().x()));
}

}
}
