/*
 * Draws single marks on a plain eye and reads pixels back, or asks the built paths directly which
 * points they contain. The marks fall into soft-edged glints and circles, shapes cut into square
 * cells, star and heart paths, and hatching. A PixelGrid pairs an origin with a cell size, and the
 * default grid leaves shapes uncut. Hatching is measured by its amount of ink, since the place of
 * single lines is not fixed here.
 */
#include "pet/rig/eye_marks.h"

#include "eye_test_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace pemmo {
namespace {

using eyetest::at;
using eyetest::near;
using eyetest::renderEye;
using eyetest::sclera;

constexpr Argb black = 0xFF000000;

TEST(EyeMarksTest, SnapRectMovesEdgesToTheGrid)
{
    struct Case {
        QRectF rect;
        PixelGrid grid;
        QRectF expected;
    };
    // Each edge goes to its nearest grid line by itself, so the size can change: 102 and 138
    // become 100 and 140, 40 wide instead of 36. In the second case 14.9 and 16.9 both land on 15,
    // which leaves a height of 0. With the origin at (3, -1) the lines run through 103 and 99
    // instead. The default grid returns the rectangle as it was.
    for (const Case& c : { Case { QRectF(102, 102, 36, 36), { {}, 10 }, QRectF(100, 100, 40, 40) },
             { QRectF(-7, 14.9, 11, 2), { {}, 5 }, QRectF(-5, 15, 10, 0) },
             { QRectF(102, 102, 36, 36), { { 3, -1 }, 10 }, QRectF(103, 99, 40, 40) },
             { QRectF(1.2, 3.4, 5, 6), {}, QRectF(1.2, 3.4, 5, 6) } })
        EXPECT_EQ(EyeMarks::snapRect(c.rect, c.grid), c.expected) << c.grid.cell;
}

TEST(EyeMarksTest, SoftGlintFadesFromItsAlphaToNothing)
{
    // The colour passed in is half transparent, yet the middle comes out solid: the alpha argument
    // replaces the colour's own. At 0.42 R = 16.8 pixels, white keeps 1 - 0.82 of its 255, which
    // is 46.
    EyeMarks marks;
    // A black glint of radius 40 at alpha 1 on white: solid in the middle, 0.82 at 0.42 R.
    const QImage image = renderEye([&](Canvas& canvas) { marks.softGlint(canvas, QPointF(120, 120), 0x80000000, 40, 1.0); });
    EXPECT_TRUE(near(at(image, 120, 120), black, 4));
    EXPECT_TRUE(near(at(image, 120 + 16.8, 120), argbOf(255, 46, 46, 46), 6));
    EXPECT_EQ(at(image, 120 + 41, 120), sclera);
}

TEST(EyeMarksTest, SoftCircleIsSolidToItsRadiusThenFeathers)
{
    EyeMarks marks;
    const QImage image = renderEye([&](Canvas& canvas) { marks.softCircle(canvas, QPointF(120, 120), black, 30, 20); });
    EXPECT_TRUE(near(at(image, 120 + 25, 120), black, 4));
    // Solid up to 30 and gone at 30 + 20 = 50, so 40 is the middle of the feather. The wide bounds
    // ask for a partial tone there without fixing the shape of the falloff.
    const Argb feather = at(image, 120 + 40, 120);
    EXPECT_GT(redOf(feather), 60);
    EXPECT_LT(redOf(feather), 200);
    EXPECT_EQ(at(image, 120 + 51, 120), sclera);
}

TEST(EyeMarksTest, PixelatingAPathKeepsTheCellsWhoseCentresItContains)
{
    EyeMarks marks;
    QPainterPath triangle;
    triangle.moveTo(100, 100);
    triangle.lineTo(160, 100);
    triangle.lineTo(100, 160);
    triangle.closeSubpath();
    // pixelate rewrites the path it is given, so the triangle itself is kept to compare with.
    QPainterPath cells = triangle;
    marks.pixelate(cells, { { 100, 100 }, 10 });
    const QImage image = renderEye([&](Canvas& canvas) { canvas.drawPath(cells, Paint::fill(black)); });
    // Where col + row = 5 the cell's centre lies right on the slanted edge, x + y = 260, so the
    // expected answer is taken from the triangle's own contains instead of a rule written out
    // here.
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            const QPointF middle(100 + (col + 0.5) * 10, 100 + (row + 0.5) * 10);
            EXPECT_EQ(at(image, middle.x(), middle.y()) == black, triangle.contains(middle)) << col << "," << row;
        }
    }
    // Cells drawn as one shape leave no seam between them.
    EXPECT_EQ(at(image, 110, 105), black);
    QPainterPath unchanged = triangle;
    marks.pixelate(unchanged, {});
    EXPECT_EQ(unchanged, triangle);
}

// Cut from each eye's own centre, a blocky disc comes out the same however the eye sits on
// the canvas, and mirrored in itself.
TEST(EyeMarksTest, ABlockyDiscIsCutAboutItsGridsOrigin)
{
    EyeMarks marks;
    const auto disc = [&](QPointF centre) {
        return renderEye([&](Canvas& canvas) {
            marks.blockyCircle(canvas, centre, Paint::fill(black), 26, { centre, 8 });
        });
    };
    const QImage here = disc({ 100, 100 });
    // The second centre is 41 right and 23 down of the first, neither a multiple of the cell of 8,
    // so a grid tied to the canvas would cut this disc differently.
    const QImage there = disc({ 141, 123 });
    for (int dy = -30; dy < 30; ++dy) {
        for (int dx = -30; dx < 30; ++dx) {
            const Argb pixel = at(here, 100 + dx, 100 + dy);
            // Pixel 100 + dx covers the span from 100 + dx to 101 + dx; mirrored about x = 100
            // that is pixel 99 - dx, not 100 - dx.
            EXPECT_EQ(pixel, at(here, 99 - dx, 100 + dy)) << dx << "," << dy;
            EXPECT_EQ(pixel, at(there, 141 + dx, 123 + dy)) << dx << "," << dy;
        }
    }
}

TEST(EyeMarksTest, StarAndHeartPaths)
{
    EyeMarks marks;
    QPainterPath star;
    marks.starPathInto(star, QPointF(0, 0), 4, 30, 10);
    EXPECT_TRUE(star.contains(QPointF(0, -22))); // toward the top tip
    EXPECT_TRUE(star.contains(QPointF(22, 0))); // toward the right tip
    EXPECT_FALSE(star.contains(QPointF(12, -12))); // the valley between them
    EXPECT_LE(star.boundingRect().width(), 60.0);

    // star still holds the four-pointed star here, so an empty result shows that the old outline
    // is cleared even when the radii leave nothing to draw.
    marks.starPathInto(star, QPointF(0, 0), 5, 0, 0);
    EXPECT_TRUE(star.isEmpty());

    QPainterPath heart;
    EyeMarks::heartPathInto(heart, QPointF(50, 50), 20);
    // One move and eight cubic curves, each of which QPainterPath stores as three elements.
    EXPECT_EQ(heart.elementCount(), 1 + 8 * 3);
    EXPECT_TRUE(heart.contains(QPointF(50, 55)));
    EXPECT_FALSE(heart.contains(QPointF(50, 40)));
    EXPECT_NEAR(heart.boundingRect().bottom(), 50 + (1 - 0.065) * 20 * 1.61 / 2.14, 1e-6);
}

TEST(EyeMarksTest, HatchingStaysInItsDisc)
{
    EyeMarks marks;
    const QImage blank = renderEye([](Canvas&) {});
    const QImage image = renderEye([&](Canvas& canvas) {
        marks.hatchCircle(canvas, QPointF(120, 120), black, 9, 40, std::atan(1.0), 1.0);
    });
    int marked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Comparing with an eye without hatching finds the faintly covered edge pixels too;
            // they are why the limit is 41 and not the disc's radius of 40.
            const bool changed = image.pixel(x, y) != blank.pixel(x, y);
            const double d = std::hypot(x + 0.5 - 120, y + 0.5 - 120);
            if (changed) {
                EXPECT_LT(d, 41) << x << "," << y;
                ++marked;
            }
        }
    }
    // 19 lines 1.6 wide across the disc: about a fifth of its 5000 pixels.
    EXPECT_GT(marked, 600);
    EXPECT_LT(marked, 2000);
}

// A pet stretched as it travels stretches its hatching with it: under a scale that differs
// between the axes the hatch covers the stretched area, the ink growing by the stretch.
// (Lines over a pixel wide: thinner ones Qt draws a pixel wide whatever the scale.)
TEST(EyeMarksTest, StretchedHatchingStretchesItsInk)
{
    // Gives the ink as an area in pixels: the sum of coverage over a transparent image, where a
    // half-covered pixel counts as 0.5. The image leaves room for the largest case, 240 wide
    // stretched by 1.55 to 372 of its 400 pixels.
    const auto ink = [](const QTransform& stretch, const std::function<void(EyeMarks&, Canvas&)>& hatch) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        QPainter painter(&image);
        {
            // The inner scope ends the canvas while its painter is still active.
            Canvas canvas(painter);
            canvas.translate(200, 200);
            canvas.concat(stretch);
            EyeMarks marks;
            hatch(marks, canvas);
        }
        painter.end();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y)) / 255.0;
        return sum;
    };
    const std::vector<std::function<void(EyeMarks&, Canvas&)>> hatches {
        [](EyeMarks& marks, Canvas& canvas) { marks.hatchRect(canvas, QRectF(-60, -40, 120, 80), black, 9, 5 * std::numbers::pi / 17, 1.0); },
        [](EyeMarks& marks, Canvas& canvas) { marks.hatchRect(canvas, QRectF(-120, -60, 240, 120), black, 30, -5 * std::numbers::pi / 13, 1.0); },
        [](EyeMarks& marks, Canvas& canvas) { marks.hatchCircle(canvas, QPointF(0, 0), black, 7, 50, std::atan(1.0), 1.0); },
    };
    for (std::size_t i = 0; i < hatches.size(); ++i) {
        const double plain = ink(QTransform(), hatches[i]);
        // Stops here if hardly anything was drawn, since the ratios below divide by this amount.
        ASSERT_GT(plain, 500) << i;
        // The determinant is the factor by which area grows: 1.55 x 0.95 = 1.4725, 0.7 x 1.4 =
        // 0.98 and 1.3 x 1.3 = 1.69. The ink may stray from it by 4%.
        for (const QTransform& stretch : { QTransform::fromScale(1.55, 0.95), QTransform::fromScale(0.7, 1.4), QTransform::fromScale(1.3, 1.3) })
            EXPECT_NEAR(ink(stretch, hatches[i]) / plain, stretch.determinant(), 0.04 * stretch.determinant())
                << "hatch " << i << ", stretch " << stretch.m11() << " x " << stretch.m22();
    }
}

}
}
