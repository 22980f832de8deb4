/*
 * Checks the body outlines: the radius for a shape, angle and phase, divided by the peak of that
 * shape, and the paths drawn round a centre. Angle 0 points up and angles grow clockwise. The
 * peaks have a test of their own because expected radii are built from them.
 */
#include "pet/style/body_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;

TEST(BodyOutlineTest, PeakTable)
{
    // The values stand in the order of the enumerators, one for each shape, since the loop index
    // is cast to BodyShape.
    const double expected[] = { 1.0, 1.34, 1.13873, 1.0, 1.29719, 1.29719 };
    for (int s = 0; s < bodyShapeCount; ++s)
        EXPECT_NEAR(BodyOutline::peaks()[s], expected[s], 5e-6) << enumName(static_cast<BodyShape>(s));
}

TEST(BodyOutlineTest, NormalisedRadii)
{
    struct Case {
        BodyShape shape;
        double angle;
        double phase;
        double radius;
    };
    const double catPeak = BodyOutline::peaks()[static_cast<int>(BodyShape::cat)];
    // The peak is a divisor, not an upper limit: the cat's 1.3 at 0.62 over 1.29719 is about
    // 1.002. Full turns drop out and the cat's two sides match, so -0.62 - 4 * pi gives the same
    // radius as 0.62.
    const Case cases[] = {
        { BodyShape::circle, 2.5, 0, 1.0 },
        { BodyShape::drop, 0, 0, 1.0 },
        { BodyShape::drop, pi, 0, 1 / 1.34 },
        { BodyShape::cat, 0, 0, 1 / catPeak },
        { BodyShape::cat, 0.62, 0, 1.3 / catPeak },
        { BodyShape::cat, 0.62 + 2 * pi, 0, 1.3 / catPeak },
        { BodyShape::cat, -0.62 - 4 * pi, 0, 1.3 / catPeak },
        { BodyShape::cat, 0.62, 2.0, 1.3 / catPeak },
        { BodyShape::skull, 1.0, 0, 1 / catPeak },
        // The hem: a crest at the very bottom, a trough 1/16 of a turn along.
        { BodyShape::ghost, pi, 0, 1.0 },
        { BodyShape::ghost, pi + pi / 16, 0, 0.89 },
        { BodyShape::ghost, pi + pi / 16, pi, 1.0 },
        { BodyShape::ghost, 0.69 * pi, 0, 1.0 },
        { BodyShape::ghost, -0.69 * pi, 1.3, 1.0 },
        // A leaning drop still reaches exactly 1 at its tip.
        { BodyShape::drop, 0.13, pi / 2, 1.0 },
        { BodyShape::blob, pi / 2, 0, 1.1 / 1.13873 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(enumName(c.shape)) + " at " + std::to_string(c.angle));
        EXPECT_NEAR(BodyOutline::radius(c.shape, c.angle, c.phase), c.radius, 2e-5);
    }
    // A NaN angle gives the same radius as angle 0.
    EXPECT_DOUBLE_EQ(BodyOutline::radius(BodyShape::cat, std::nan(""), 0), 1 / catPeak);
}

TEST(BodyOutlineTest, Paths)
{
    const QPainterPath circle = BodyOutline::path({ 50, 60 }, BodyShape::circle, 20);
    // One move and four curves of three elements each.
    EXPECT_EQ(circle.elementCount(), 13);
    EXPECT_EQ(circle.boundingRect(), QRectF(30, 40, 40, 40));

    const QPainterPath skull = BodyOutline::path({ 50, 60 }, BodyShape::skull, 20);
    ASSERT_EQ(skull.elementCount(), 161);
    for (int i = 0; i < 160; i += 13) {
        const QPointF p = skull.elementAt(i);
        EXPECT_NEAR(std::hypot(p.x() - 50, p.y() - 60), 20 / 1.29719, 1e-3) << i;
    }

    // From the top, clockwise; the drop's tip is the top point.
    const QPainterPath drop = BodyOutline::path({ 0, 0 }, BodyShape::drop, 10);
    // Qt's y axis points down, so the top lies at -10, and a next point with a positive x means
    // clockwise.
    EXPECT_NEAR(drop.elementAt(0).x, 0, 1e-9);
    EXPECT_NEAR(drop.elementAt(0).y, -10, 1e-9);
    EXPECT_GT(drop.elementAt(1).x, 0);
}

}
}
