#include "pet/desk/hit_shape.h"

#include "toolkit/canvas.h"

#include <QPainterPath>
#include <QRegion>
#include <gtest/gtest.h>

#include <vector>

namespace pemmo {
namespace {

// A body filling the middle of a square of 100 points, and a thin feeler standing 50
// points above it, past the square's top.
void paintFeeler(Canvas& canvas)
{
    QPainterPath body;
    body.addRect(20, 20, 60, 60);
    body.addRect(48, -30, 4, 50);
    canvas.drawPath(body, Paint::fill(0xFF336699));
}

bool takes(const std::vector<QRectF>& rects, QPointF at)
{
    for (const QRectF& rect : rects) {
        if (rect.contains(at))
            return true;
    }
    return false;
}

// The shape is where the drawing is, turned as the pet is turned about its square's centre.
TEST(HitShape, TakesWhereThePetIsDrawnAndTurnsWithIt)
{
    const HitShape shape = HitShape::measure(paintFeeler, 100, 90);
    ASSERT_FALSE(shape.isEmpty());
    struct Case {
        double tiltDeg;
        QPointF tip;
        QPointF besideTip;
        QPointF bareCorner;
    };
    const Case cases[] = {
        { 0, { 50, -27 }, { 57, -27 }, { 5, 5 } },
        // Turned a quarter clockwise the feeler points right.
        { 90, { 127, 50 }, { 127, 57 }, { 95, 95 } },
        { 180, { 50, 127 }, { 43, 127 }, { 5, 95 } },
    };
    std::vector<QRectF> rects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiltDeg);
        shape.lay(c.tiltDeg, rects);
        EXPECT_TRUE(takes(rects, c.tip));
        EXPECT_TRUE(takes(rects, { 50, 50 }));
        EXPECT_FALSE(takes(rects, c.besideTip));
        EXPECT_FALSE(takes(rects, c.bareCorner));
        // Bands of rows with the same runs are one rectangle each: the body is one.
        EXPECT_LE(rects.size(), 12u);
    }

    // Upright, the cells laid are the drawing's own: its body to the cell.
    shape.lay(0, rects);
    QRegion laid;
    for (const QRectF& rect : rects)
        laid += rect.toRect();
    EXPECT_EQ(laid, QRegion(20, 20, 60, 60) + QRegion(48, -30, 4, 50));

    // Nothing drawn, nothing taken.
    EXPECT_TRUE(HitShape::measure([](Canvas&) {}, 100, 90).isEmpty());
    EXPECT_TRUE(HitShape::measure(paintFeeler, 0, 90).isEmpty());
    HitShape().lay(0, rects);
    EXPECT_TRUE(rects.empty());
}

// A pet is measured once for each look, and laid again only when it turned a degree or more.
TEST(HitShape, IsMeasuredOncePerLookAndLaidAgainOncePerDegree)
{
    KeptHitShape kept;
    int measured = 0;
    const auto measure = [&] {
        ++measured;
        return HitShape::measure(paintFeeler, 100, 90);
    };
    const KeptHitShape::Look look { .drawings = 1, .size = 100 };
    const std::vector<QRectF> upright = kept.rects(look, 0, measure);
    EXPECT_EQ(kept.rects(look, 0.5, measure), upright);
    EXPECT_EQ(measured, 1);
    EXPECT_NE(kept.rects(look, 5, measure), upright);
    EXPECT_EQ(kept.rects(look, 0, measure), upright);
    EXPECT_EQ(measured, 1);

    KeptHitShape::Look crowned = look;
    crowned.worn[0] = 3;
    (void)kept.rects(crowned, 0, measure);
    EXPECT_EQ(measured, 2);
}

}
}
