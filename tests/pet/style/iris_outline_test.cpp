#include "pet/style/iris_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;

// The radius and the blend amount travel in different types, so swapping them does not compile.
static_assert(!std::is_invocable_v<decltype(&IrisOutline::path), QPointF, IrisSize, IrisMorph>);
static_assert(std::is_invocable_v<decltype(&IrisOutline::path), QPointF, IrisMorph, IrisSize>);

// An ellipse from addEllipse is a move and four cubics; the polygon has 96 corners.
bool isExactEllipse(const QPainterPath& path)
{
    return path.elementCount() == 13 && path.elementAt(1).type == QPainterPath::CurveToElement;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

TEST(IrisOutlineTest, RadiusOfEachShapeAtGivenAngles)
{
    struct Case {
        IrisShape shape;
        double angle;
        double radius;
        double tolerance;
    };
    const Case cases[] = {
        { IrisShape::circle, 1.234, 1.0, 0 },
        { IrisShape::flower, 0.0, 1.0, 1e-12 },
        { IrisShape::flower, pi / 3, 1.0, 1e-12 },
        { IrisShape::flower, pi / 6, 0.78, 1e-12 },
        { IrisShape::flower, pi / 2, 0.78, 1e-12 },
        { IrisShape::slit, 0.0, 1.0, 1e-12 },
        { IrisShape::slit, pi, 1.0, 1e-12 },
        { IrisShape::slit, pi / 2, 0.34, 1e-12 },
        { IrisShape::slit, -pi / 2, 0.34, 1e-12 },
        // The star's top tip and its neighbour a fifth of a turn on are its farthest reach.
        { IrisShape::star, 0.0, 1.0, 1e-9 },
        { IrisShape::star, 2 * pi, 1.0, 1e-9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(enumName(c.shape)) + " at " + std::to_string(c.angle));
        EXPECT_NEAR(IrisOutline::radiusAt(c.shape, c.angle), c.radius, c.tolerance);
    }
}

TEST(IrisOutlineTest, TablesPeakAtOneAndAreSymmetric)
{
    for (const IrisOutline::Table* table : { &IrisOutline::starTable(), &IrisOutline::heartTable() }) {
        EXPECT_DOUBLE_EQ(*std::max_element(table->begin(), table->end()), 1.0);
        EXPECT_GT(*std::min_element(table->begin(), table->end()), 0.0);
        for (int j = 1; j < 48; ++j)
            EXPECT_DOUBLE_EQ((*table)[j], (*table)[96 - j]) << j;
    }
    // Star: five tips, each 1/5 turn apart, and valleys well inside them.
    const auto& star = IrisOutline::starTable();
    EXPECT_NEAR(IrisOutline::radiusAt(IrisShape::star, 2 * pi / 5), 1.0, 0.03);
    EXPECT_LT(IrisOutline::radiusAt(IrisShape::star, pi / 5), 0.6);
    EXPECT_GT(star[0], star[10]);
    // Heart: the lobes reach farther than the notch at the top and the tip at the bottom.
    EXPECT_LT(IrisOutline::radiusAt(IrisShape::heart, 0.0), 0.7);
    EXPECT_LT(IrisOutline::radiusAt(IrisShape::heart, pi), 1.0);
    EXPECT_GT(IrisOutline::radiusAt(IrisShape::heart, pi), IrisOutline::radiusAt(IrisShape::heart, 0.0));
}

TEST(IrisOutlineTest, LookupWrapsAndInterpolates)
{
    IrisOutline::Table table {};
    for (int k = 0; k < 96; ++k)
        table[k] = k;
    const double step = 2 * pi / 96;
    EXPECT_DOUBLE_EQ(IrisOutline::lookup(table, 3 * step), 3.0);
    EXPECT_NEAR(IrisOutline::lookup(table, 3.5 * step), 3.5, 1e-9);
    // Past the last entry it runs back to the first.
    EXPECT_NEAR(IrisOutline::lookup(table, 95.5 * step), 47.5, 1e-9);
    EXPECT_NEAR(IrisOutline::lookup(table, -0.5 * step), 47.5, 1e-9);
    EXPECT_NEAR(IrisOutline::lookup(table, 2 * pi + 3 * step), 3.0, 1e-9);
    EXPECT_TRUE(std::isfinite(IrisOutline::lookup(table, std::nan(""))));
}

TEST(IrisOutlineTest, TableOfARegularPolygonIsNearlyRound)
{
    std::vector<QPointF> samples;
    for (int i = 0; i < 720; ++i)
        samples.emplace_back(2 * std::sin(i * 2 * pi / 720), 5 - 2 * std::cos(i * 2 * pi / 720));
    const IrisOutline::Table table = IrisOutline::tableOf(samples, true);
    for (double entry : table)
        EXPECT_NEAR(entry, 1.0, 1e-4);
}

TEST(IrisOutlineTest, SoftStarCorners)
{
    const std::vector<QPointF> star = IrisOutline::softStar(4, 1.0 / 3.0);
    ASSERT_EQ(star.size(), 24u);
    // The top tip, and its first point 0.3 of the way toward the last valley.
    EXPECT_NEAR(star[1].x(), 0.0, 1e-12);
    EXPECT_NEAR(star[1].y(), -1.0, 1e-12);
    const double valley = std::sqrt(0.5) / 3.0;
    EXPECT_NEAR(star[0].x(), -valley * 0.3, 1e-12);
    EXPECT_NEAR(star[0].y(), -1.0 + (1.0 - valley) * 0.3, 1e-12);
    // The second corner is a valley, 1/3 out, with the smaller cut.
    EXPECT_NEAR(std::hypot(star[4].x(), star[4].y()), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(distance(star[3], star[4]) / distance(star[1], star[4]), 0.22, 1e-12);
    EXPECT_TRUE(IrisOutline::softStar(0, 0.5).empty());
}

TEST(IrisOutlineTest, CircleEndsGiveExactEllipses)
{
    const QPointF centre(10, 20);
    struct Case {
        IrisMorph morph;
    };
    const Case cases[] = {
        { { IrisShape::circle, IrisShape::star, 0.0 } },
        { { IrisShape::circle, IrisShape::heart, -2.0 } },
        { { IrisShape::heart, IrisShape::circle, 1.0 } },
        { { IrisShape::slit, IrisShape::circle, 3.0 } },
    };
    for (const Case& c : cases) {
        const QPainterPath path = IrisOutline::path(centre, c.morph, { .radius = 4, .aspect = 1.5 });
        EXPECT_TRUE(isExactEllipse(path));
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), 6, 1e-9);
        EXPECT_NEAR(bounds.top(), 14, 1e-9);
        EXPECT_NEAR(bounds.width(), 8, 1e-9);
        EXPECT_NEAR(bounds.height(), 12, 1e-9);
    }
}

TEST(IrisOutlineTest, PolygonBlendsRadiiAngleByAngle)
{
    const QPointF centre(0, 0);
    const QPainterPath half = IrisOutline::path(centre, { IrisShape::star, IrisShape::heart, 0.5 }, { .radius = 10 });
    ASSERT_EQ(half.elementCount(), 97);
    // Starts at the top and runs clockwise (x grows first).
    EXPECT_NEAR(half.elementAt(0).x, 0.0, 1e-9);
    EXPECT_LT(half.elementAt(0).y, 0.0);
    EXPECT_GT(half.elementAt(1).x, 0.0);
    for (int i = 0; i < 96; i += 7) {
        const double theta = i * 2 * pi / 96;
        const double expected
            = (IrisOutline::radiusAt(IrisShape::star, theta) + IrisOutline::radiusAt(IrisShape::heart, theta)) / 2 * 10;
        const QPointF point = half.elementAt(i);
        EXPECT_NEAR(std::hypot(point.x(), point.y()), expected, 1e-9) << i;
    }

    // Out-of-range amounts are clamped; equal ends give that shape whatever the amount.
    const auto pointsOf = [](const QPainterPath& path) {
        std::vector<QPointF> points;
        for (int i = 0; i < path.elementCount(); ++i)
            points.emplace_back(path.elementAt(i));
        return points;
    };
    const IrisSize size { .radius = 3, .aspect = 0.8 };
    EXPECT_EQ(pointsOf(IrisOutline::path(centre, { IrisShape::star, IrisShape::heart, -0.5 }, size)),
        pointsOf(IrisOutline::path(centre, { IrisShape::star, IrisShape::star, 0.7 }, size)));
    EXPECT_EQ(pointsOf(IrisOutline::path(centre, { IrisShape::star, IrisShape::flower, 1.5 }, size)),
        pointsOf(IrisOutline::path(centre, { IrisShape::flower, IrisShape::flower, 0.2 }, size)));
    // The aspect squeezes only the vertical: the slit stands 3 x 0.8 high at the top.
    const QPainterPath slit = IrisOutline::path(centre, { IrisShape::slit, IrisShape::slit, 0 }, size);
    EXPECT_NEAR(slit.elementAt(0).y, -2.4, 1e-9);
    EXPECT_NEAR(slit.elementAt(24).x, 3 * 0.34, 1e-9);
}

TEST(IrisOutlineTest, HeartPointsMirrorLeftAndRight)
{
    const auto& points = IrisOutline::heartPoints();
    for (int i = 0; i < IrisOutline::heartPointCount; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[IrisOutline::heartPointCount - 1 - i];
        EXPECT_DOUBLE_EQ(a.x(), -b.x()) << i;
        EXPECT_DOUBLE_EQ(a.y(), b.y()) << i;
    }
}

}
}
