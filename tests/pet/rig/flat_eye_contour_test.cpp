/*
 * Checks the geometry of a flat eye's outline as numbers, mostly without a path. An outline is
 * twelve points stored as x, y pairs with y growing downward, so point n sits at indices 2n and 2n
 * + 1. In the ellipse, points 0, 3, 6 and 9 are the top, right, bottom and left, and the others
 * are curve handles. Several lid checks build their expected outline with flatEllipse, flatRibbon
 * and flatPlace, so they rely on the cases that pin those helpers.
 */
#include "pet/rig/flat_eye_contour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

// Handle distance as a share of the half-axis, with which four cubic curves closely follow an
// ellipse: at half-width 69 the handles stand about 38.1 from the top point.
constexpr double kappa = 0.5522847498307936;

TEST(FlatEyeContourTest, EllipseStartsAtTheTopAndRunsClockwise)
{
    const FlatPoints e = flatEllipse(69, 82);
    const FlatPoints expected { 0, -82, kappa * 69, -82, 69, -kappa * 82, 69, 0, 69, kappa * 82, kappa * 69, 82, 0, 82,
        -kappa * 69, 82, -69, kappa * 82, -69, 0, -69, -kappa * 82, -kappa * 69, -82 };
    EXPECT_EQ(e, expected);
}

TEST(FlatEyeContourTest, RibbonFlipsIntoTheTopBand)
{
    // The lower band is 4 units thick in the middle, from y = 62 to 66. Only y is negated for the
    // upper one, so its point 0 lies on the lower edge at -62 and point 6 on the upper at -66.
    const FlatPoints lower = flatRibbon(false);
    const FlatPoints upper = flatRibbon(true);
    EXPECT_EQ(lower[0], 0);
    EXPECT_EQ(lower[1], 62);
    EXPECT_EQ(lower[13], 66);
    for (std::size_t i = 0; i < lower.size(); ++i)
        EXPECT_EQ(upper[i], i % 2 == 0 ? lower[i] : -lower[i]) << i;
}

TEST(FlatEyeContourTest, PlaceScalesTurnsAndMoves)
{
    FlatPoints points {};
    points[0] = 1;
    points[1] = 0;
    points[2] = 0;
    points[3] = 1;
    // Scaling comes first, then the turn, then the move: (1, 0) becomes (2, 0), turns to (0, 2)
    // and lands on (10, 22). Turning first would scale it by 3 and give (10, 23).
    const FlatPoints placed = flatPlace(points, 10, 20, std::acos(-1.0) / 2, 2, 3);
    EXPECT_NEAR(placed[0], 10, 1e-12);
    EXPECT_NEAR(placed[1], 22, 1e-12);
    EXPECT_NEAR(placed[2], 7, 1e-12);
    EXPECT_NEAR(placed[3], 20, 1e-12);
}

TEST(FlatEyeContourTest, AtRestTheOutlineIsTheEllipseAndThePupilStays)
{
    const FlatEyeState rest;
    const BentLids lids = bentLids(rest, 0, 100, 50, 1, 0.5, 2);
    const FlatPoints expected = flatPlace(flatEllipse(69, 82), 100, 50, 0, 0.5, 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(lids.points[i], expected[i]) << i;
    EXPECT_EQ(lids.closing, 0);
    EXPECT_EQ(lids.upperBand, 0);
    EXPECT_EQ(lids.lowerBand, 0);
    EXPECT_EQ(lids.verticalScale, 1);

    for (const Side side : { Side::left, Side::right }) {
        const ContourEye eye = contourEyePoints(rest, side, 100, 50, 40, 60);
        EXPECT_EQ(eye.pupilDrop, 0);
        EXPECT_DOUBLE_EQ(eye.points[6], 140); // right end of the ellipse: half-width 40
        EXPECT_DOUBLE_EQ(eye.points[13], 110); // bottom: half-height 60
    }
}

TEST(FlatEyeContourTest, ShutEyesLieOnABand)
{
    struct Case {
        FlatEyeState state;
        bool upper;
    };
    // Plain closing ends on the lower band, while a full squint or caret moves it to the upper
    // one. A squash of 0.5 gives 2.5 before clamping, so it squints no more than 0.8 does, and a
    // full caret shuts the eye even with close at 0.3.
    for (const Case& c : { Case { { .close = 1 }, false }, { { .close = 1, .squash = 0.8 }, true },
             { { .close = 0.3, .caret = 1 }, true }, { { .close = 1, .squash = 0.5 }, true } }) {
        const double sx = 0.5;
        const double sy = 0.5;
        for (const double side : { 1.0, -1.0 }) {
            const BentLids lids = bentLids(c.state, 0, 100, 100, side, sx, sy);
            EXPECT_EQ(lids.closing, 1);
            // The bands are placed with the widened and lowered scales of the squint.
            const double squint = std::clamp((1 - c.state.squash) / 0.2, 0.0, 1.0);
            const double lower = std::max(squint, std::clamp(c.state.caret, 0.0, 1.0));
            const double upperRaw = 0.42 * lower;
            const double widen = std::clamp(1 + 0.15 * upperRaw, 0.55, 1.5);
            const double heighten = std::clamp(1 - 0.16 * upperRaw, 0.5, 1.55);
            const double x = widen * sx;
            const double y = heighten * sy;
            // The lower band also shifts 8 units toward the inner side of the eye, here 4 px: to x
            // = 104 for side 1 and 96 for side -1. The upper band stays centred.
            const FlatPoints band = c.upper ? flatPlace(flatRibbon(true), 100, 100, 0, x, y)
                                            : flatPlace(flatRibbon(false), 100 + 8 * side * sx, 100, 0, x, y);
            for (std::size_t i = 0; i < band.size(); ++i)
                EXPECT_NEAR(lids.points[i], band[i], 1e-9) << i << " side " << side;
        }
    }
}

TEST(FlatEyeContourTest, PupilSinksAsTheEyeCloses)
{
    // The half-height 164 is twice the ellipse's 82 units, so a drop of 8 units becomes 16 px. The
    // width is left at scale 1, which shows that the drop follows the height.
    const ContourEye shut = contourEyePoints({ .close = 1 }, Side::left, 0, 0, 69, 164);
    EXPECT_DOUBLE_EQ(shut.pupilDrop, 2.0 * 8);
    // A squint with the eye open raises the iris.
    const ContourEye squint = contourEyePoints({ .squash = 0.8 }, Side::left, 0, 0, 69, 82);
    EXPECT_LT(squint.pupilDrop, 0);
}

TEST(FlatEyeContourTest, OutlineNeverTurnsInsideOut)
{
    // Hood and squint weights are capped together, so however far the lids are pushed the
    // top of an open outline stays above its bottom (tilt within the lid's slant range).
    for (double hood = -0.5; hood <= 3; hood += 0.25) {
        for (double tilt = -3; tilt <= 3; tilt += 0.25) {
            for (double squash = 0; squash <= 2; squash += 0.25) {
                const FlatEyeState state { .hood = hood, .tilt = tilt, .squash = squash };
                const BentLids lids = bentLids(state, 0, 0, 0, 1, 1, 1);
                // The separate caps would still allow 0.42 + 0.94 = 1.36, enough for the lids to
                // cross, so the sum has its own limit. These limits hold for steep tilts too and
                // are checked before those are skipped.
                EXPECT_LE(lids.upperBand, 0.42);
                EXPECT_LE(lids.lowerBand, 0.94);
                EXPECT_LE(lids.lowerBand + lids.upperBand, 0.96 + 1e-12);
                if (std::abs(tilt) > 1)
                    continue;
                // The top point above the bottom one, the right end right of the left one.
                EXPECT_LT(lids.points[1], lids.points[13]) << hood << " " << tilt << " " << squash;
                EXPECT_GT(lids.points[6], lids.points[18]) << hood << " " << tilt << " " << squash;
            }
        }
    }
}

TEST(FlatEyeContourTest, SquashStretchesAboveOneAndSquintsBelow)
{
    const BentLids tall = bentLids({ .squash = 1.4 }, 0, 0, 0, 1, 1, 1);
    EXPECT_DOUBLE_EQ(tall.verticalScale, 1.4);
    EXPECT_EQ(tall.upperBand, 0);
    EXPECT_DOUBLE_EQ(tall.points[1], -82 * 1.4);

    for (const double squash : { 0.95, 0.9, 0.8, 0.3 }) {
        // By the squint weight used for shut eyes, 0.95 squints by a quarter, 0.9 by half, and 0.8
        // and 0.3 both fully, so even a slight squash must already show.
        const BentLids low = bentLids({ .squash = squash }, 0, 0, 0, 1, 1, 1);
        EXPECT_LT(low.verticalScale, 1) << squash;
        EXPECT_GT(low.upperBand, 0) << squash;
        EXPECT_GT(low.points[6], 69) << squash; // wider
    }
}

TEST(FlatEyeContourTest, TiltSlantsTheTopMirroredBetweenTheEyes)
{
    // Points 1 and 11 of the plain ellipse are equally high, so a difference in their y comes from
    // the tilt.
    const FlatEyeState tilted { .tilt = 0.5 };
    const BentLids left = bentLids(tilted, 0, 0, 0, 1, 1, 1);
    const BentLids right = bentLids(tilted, 0, 0, 0, -1, 1, 1);
    // Point 1 lies right of the top and point 11 left of it.
    EXPECT_GT(left.points[3], left.points[23]); // left eye: inner (right) half lower
    EXPECT_LT(right.points[3], right.points[23]); // right eye: inner (left) half lower
}

TEST(FlatEyeContourTest, PathVisitsTheTwelvePoints)
{
    QPainterPath path;
    flatPathInto(path, flatEllipse(69, 82));
    EXPECT_EQ(path.elementCount(), 1 + 4 * 3); // the last segment ends on the start point
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), -69, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 82, 1e-9);
    EXPECT_TRUE(path.contains(QPointF(0, 0)));
}

}
}
