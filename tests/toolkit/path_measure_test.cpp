/*
 * Checks lengths, positions and tangents along a QPainterPath against values worked out by hand.
 * Straight shapes are held to rounding error, while curves get looser tolerances. Each test builds
 * its own paths, and only the last one gives a measure a second path.
 */
#include "toolkit/path_measure.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace pemmo {
namespace {

TEST(PathMeasure, LengthOfShapes)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(100, 100), 50, 50);
    QPainterPath rect;
    rect.addRect(10, 20, 40, 30);
    QPainterPath quad;
    quad.moveTo(0, 0);
    quad.quadTo(50, 0, 50, 50);
    QPainterPath twoContours;
    twoContours.addRect(0, 0, 10, 10);
    twoContours.addRect(100, 100, 50, 50);

    struct Case {
        const char* name;
        // A reference is enough even for the temporary empty path: brace initialisation of the
        // aggregate keeps that temporary alive as long as cases.
        const QPainterPath& path;
        double length, tolerance;
        bool closed;
    };
    // The quadratic's speed is 100 * sqrt((1-t)^2 + t^2), which integrates to 81.1613 for t from 0
    // to 1. Of the two squares only 4 * 10 = 40 counts, not the 200 around the second.
    const Case cases[] = {
        { "circle", circle, 2 * std::numbers::pi * 50, 0.05, true }, // four cubic arcs are within 0.03%
        { "rectangle", rect, 140, 1e-9, true },
        { "quadratic", quad, 81.1613, 0.005, false },
        { "first contour only", twoContours, 40, 1e-9, true },
        { "empty", QPainterPath(), 0, 0, false },
    };
    for (const Case& c : cases) {
        const PathMeasure measure(c.path);
        EXPECT_NEAR(measure.length(), c.length, c.tolerance) << c.name;
        EXPECT_EQ(measure.isClosed(), c.closed) << c.name;
    }
}

TEST(PathMeasure, PositionAndTangentAtDistance)
{
    QPainterPath rect;
    rect.addRect(10, 20, 40, 30); // runs right, down, left, up from (10, 20)
    const PathMeasure measure(rect);
    struct Case {
        double distance;
        QPointF point, tangent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The edges end at distances 40, 70, 110 and 140. So 90 lies 20 past the corner (50, 50),
    // moving left, and 135 lies 25 up the last edge from (10, 50).
    const Case cases[] = {
        { 0, { 10, 20 }, { 1, 0 } },
        { 25, { 35, 20 }, { 1, 0 } },
        { 50, { 50, 30 }, { 0, 1 } },
        { 90, { 30, 50 }, { -1, 0 } },
        { 135, { 10, 25 }, { 0, -1 } },
        { 500, { 10, 20 }, { 0, -1 } }, // past the end: the end
        { -3, { 10, 20 }, { 1, 0 } },
        { nan, { 10, 20 }, { 1, 0 } },
    };
    for (const Case& c : cases) {
        const PathPosition at = measure.positionAt(c.distance);
        EXPECT_NEAR(at.point.x(), c.point.x(), 1e-9) << c.distance;
        EXPECT_NEAR(at.point.y(), c.point.y(), 1e-9) << c.distance;
        EXPECT_NEAR(at.tangent.x(), c.tangent.x(), 1e-9) << c.distance;
        EXPECT_NEAR(at.tangent.y(), c.tangent.y(), 1e-9) << c.distance;
    }

    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 50, 50); // starts at the right, runs counter-clockwise on screen
    const PathMeasure round(circle);
    const PathPosition quarter = round.positionAt(round.length() / 4);
    EXPECT_NEAR(quarter.point.x(), 0, 0.1);
    // The absolute value accepts either direction round the circle: a quarter of the way is (0,
    // 50) or (0, -50).
    EXPECT_NEAR(std::abs(quarter.point.y()), 50, 0.1);
    EXPECT_NEAR(std::abs(quarter.tangent.x()), 1, 1e-3);
}

TEST(PathMeasure, ReusedMeasureForgetsTheOldPath)
{
    QPainterPath longLine;
    longLine.moveTo(0, 0);
    longLine.lineTo(300, 400);
    QPainterPath shortLine;
    shortLine.moveTo(5, 5);
    shortLine.lineTo(8, 9);
    PathMeasure measure(longLine);
    EXPECT_DOUBLE_EQ(measure.length(), 500);
    // Anything left of the 500 long line would put distance 5 at (3, 4) instead of at the short
    // line's end.
    measure.setPath(shortLine);
    EXPECT_DOUBLE_EQ(measure.length(), 5);
    EXPECT_EQ(measure.positionAt(5).point, QPointF(8, 9));
}

}
}
