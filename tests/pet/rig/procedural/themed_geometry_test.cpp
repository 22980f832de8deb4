/*
 * Checks the shared drawing helpers of the hand-drawn bodies against values worked out by hand and
 * against pixels read back from small images. The path, arm and leg tests compare plain numbers,
 * and the cloud grid test reads the transform left on a canvas. The sheen and kept-picture tests
 * paint into a QImage through a QPainter wrapped by a Canvas. Both also expect a save count of 1
 * afterwards, so a helper has to undo the canvas states it pushes.
 */
#include "pet/rig/procedural/cloud_body.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace pemmo {
namespace {

struct Element {
    QPainterPath::ElementType type;
    double x;
    double y;
};

// Flattens the path into a list that can be compared entry by entry. A cubic takes three entries,
// so a move followed by a curve gives four.
std::vector<Element> elementsOf(const QPainterPath& path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        out.push_back({ e.type, e.x, e.y });
    }
    return out;
}

TEST(ThemedPathTest, ReadsEachCommandIntoThePath)
{
    using T = QPainterPath::ElementType;
    struct Case {
        std::vector<std::string_view> commands;
        std::vector<Element> expected;
    };
    // In the quadratic row each cubic control lies two thirds of the way from an end to the
    // quadratic's control (3, 3): from (0, 0) that is (2, 2), from (6, 0) it is (4, 2).
    const Case cases[] = {
        { { "M 1 2", "L 3 4" }, { { T::MoveToElement, 1, 2 }, { T::LineToElement, 3, 4 } } },
        { { "M 67.874 58.876", "C 1 2 3 4 5.5 6" },
            { { T::MoveToElement, 67.874, 58.876 }, { T::CurveToElement, 1, 2 }, { T::CurveToDataElement, 3, 4 },
                { T::CurveToDataElement, 5.5, 6 } } },
        // A quadratic becomes a cubic through the same end.
        { { "M 0 0", "Q 3 3 6 0" },
            { { T::MoveToElement, 0, 0 }, { T::CurveToElement, 2, 2 }, { T::CurveToDataElement, 4, 2 },
                { T::CurveToDataElement, 6, 0 } } },
        // Unknown letters, missing or extra numbers and unreadable numbers add nothing.
        { { "M 1 2", "X 9 9", "L 5", "L 1 2 3", "L a b", "L 4 4" },
            { { T::MoveToElement, 1, 2 }, { T::LineToElement, 4, 4 } } },
        { { "M 1 2", "L  3 4", "l 3 4", "" }, { { T::MoveToElement, 1, 2 } } },
    };
    for (const Case& c : cases) {
        const std::vector<Element> got = elementsOf(themed::pathOf(c.commands));
        // Ends the test on a size mismatch, because the loop below indexes the expected list by
        // positions in the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.commands.front();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.expected[i].type) << i;
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-9) << i;
        }
    }
}

TEST(ThemedPathTest, OnlyZClosesASubPath)
{
    const std::array<std::string_view, 3> open { "M 0 0", "L 10 0", "L 10 10" };
    const std::array<std::string_view, 4> closed { "M 0 0", "L 10 0", "L 10 10", "Z" };
    const QPainterPath a = themed::pathOf(open);
    const QPainterPath b = themed::pathOf(closed);
    EXPECT_EQ(a.elementCount(), 3);
    // Closing adds the segment back to the start.
    ASSERT_EQ(b.elementCount(), 4);
    EXPECT_EQ(b.elementAt(3).x, 0);
    EXPECT_EQ(b.elementAt(3).y, 0);
    // A fill closes the open path all the same.
    EXPECT_TRUE(a.contains(QPointF(8, 3)));
}

TEST(ThemedPathTest, RaiseAndLegValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Raise {
        double arm;
        double raise;
    };
    // The rows fit arm / 2.3 held to 0..1: 1.15 gives 0.5, 9 stops at 1 and -3 at 0. NaN counts as
    // an arm at rest.
    for (const Raise c : std::to_array<Raise>({ { -3, 0 }, { 0, 0 }, { 1.15, 0.5 }, { 2.3, 1 }, { 9, 1 }, { nan, 0 } }))
        EXPECT_NEAR(themed::raiseOf(c.arm), c.raise, 1e-12) << c.arm;
    struct Leg {
        double channel;
        double amount;
        double lift;
    };
    // The amount fits channel / 0.58 held to -1..1. The lift is a positive amount to the power 1.5
    // and 0 for a negative one, so 0.29 gives 0.5 and a lift of about 0.354.
    for (const Leg c : std::to_array<Leg>({ { 0.58, 1, 1 }, { 2, 1, 1 }, { -0.58, -1, 0 }, { 0.29, 0.5, std::pow(0.5, 1.5) },
             { nan, 0, 0 } })) {
        const themed::LegValue v = themed::legValueOf(c.channel);
        EXPECT_NEAR(v.amount, c.amount, 1e-12) << c.channel;
        EXPECT_NEAR(v.lift, c.lift, 1e-12) << c.channel;
    }
}

TEST(ThemedPathTest, CloudGridAtHalfScaleStartsInsideTheRectangle)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    CloudGeometry::enter(canvas, QRectF(100, 50, 270, 200));
    const QPointF origin = canvas.transform().map(QPointF(0, 0));
    // The origin lands 23.5 and 32.5 pixels in from the rectangle's corner, which is 47 and 65
    // grid units at scale 0.5.
    EXPECT_NEAR(origin.x(), 123.5, 1e-9);
    EXPECT_NEAR(origin.y(), 82.5, 1e-9);
    EXPECT_NEAR(canvas.transform().m11(), 0.5, 1e-12);
}

TEST(ThemedPathTest, SheenFadesFromItsMiddleOut)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        Canvas canvas(painter);
        const Gradient g = themed::sheenGradient(0xFFFFFFFF, 0.8, 0.5);
        themed::sheen(canvas, { { 30, 30 }, 20, 10, 0 }, g);
        EXPECT_EQ(canvas.saveCount(), 1);
    }
    painter.end();
    // The middle has the gradient's full opacity: 0.8 x 255 = 204.
    EXPECT_NEAR(qAlpha(image.pixel(30, 30)), 204, 3);
    // Wider than tall: inside along x, outside along y.
    EXPECT_GT(qAlpha(image.pixel(45, 30)), 0);
    EXPECT_EQ(qAlpha(image.pixel(30, 45)), 0);
}

// A small shaded drawing with an outline, for the kept picture.
void drawBlob(Canvas& canvas)
{
    QPainterPath blob;
    // Spans 8 to 52 across and 10 to 40 down. That leaves at least 3 units on each side for the
    // outline inside the rectangle (5, 5, 50, 40) passed to the kept picture.
    blob.addEllipse(QPointF(30, 25), 22, 15);
    const std::array<GradientStop, 2> stops { { { 0, 0xFFFFE066 }, { 1, 0xFFCC5500 } } };
    static const Gradient fill = Gradient::linear({ 10, 10 }, { 50, 40 }, stops);
    canvas.drawPath(blob, Paint { .shader = &fill });
    canvas.drawPath(blob, themed::outline(0xFF221100, 3));
}

TEST(StillPictureTest, LaysDownWhatTheDrawingWouldUnderEachTransform)
{
    // Shared by the cases on purpose: pixels kept from one case meet the next one's transform.
    // From the first to the second the shift is 4 across and 2 down at the same scale.
    themed::StillPicture still;
    struct Case {
        double dx;
        double dy;
        double scale;
    };
    // The second case reuses the first's pixels (a whole-pixel shift); the others redraw.
    for (const Case c : std::to_array<Case>({ { 10.3, 7.6, 1.5 }, { 14.3, 9.6, 1.5 }, { 3.25, 2.5, 2.2 }, { 0, 0, 1 } })) {
        QImage direct(120, 120, QImage::Format_ARGB32_Premultiplied);
        QImage kept(120, 120, QImage::Format_ARGB32_Premultiplied);
        // Both start from the same opaque colour, so soft edges blend against equal pixels and
        // comparing red, green and blue is enough.
        direct.fill(0xFF336699);
        kept.fill(0xFF336699);
        for (QImage* image : { &direct, &kept }) {
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing);
            Canvas canvas(painter);
            canvas.translate(c.dx, c.dy);
            canvas.scale(c.scale);
            if (image == &direct)
                drawBlob(canvas);
            else
                still.paint(canvas, QRectF(5, 5, 50, 40), &drawBlob);
            EXPECT_EQ(canvas.saveCount(), 1);
        }
        int worst = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                const QRgb a = direct.pixel(x, y);
                const QRgb b = kept.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        // The largest difference in a single channel counts, so one badly placed pixel fails the
        // case even if the rest match.
        EXPECT_LE(worst, 2) << c.dx << " " << c.scale;
    }
}

}
}
