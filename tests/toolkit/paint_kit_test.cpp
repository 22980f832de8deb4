/*
 * Checks that the kit turns paints into the pens and brushes they describe, and that asking it for
 * more leaves those a painter already holds as they were. The painter's current state and its
 * saved ones act as holders while the kit serves forty different paints.
 */
#include "toolkit/paint_kit.h"

#include "toolkit/argb.h"
#include "toolkit/gradient.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>

namespace pemmo {
namespace {

TEST(PaintKit, HandsOutWhatEachPaintAsksAndNeverChangesOneAPainterHolds)
{
    PaintKit kit;
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Each pen and brush goes to a painter, and a saved state keeps some of them too.
    for (int i = 0; i < 40; ++i) {
        // Each step has its own opaque colour: even at 39 the product is 0xC37527, which stays
        // below the alpha byte.
        const Argb colour = 0xFF000000u | static_cast<Argb>(i * 0x050301);
        const Paint stroke = Paint::stroke(colour, 0.5 + i, i % 2 ? StrokeCap::round : StrokeCap::butt,
            i % 3 ? StrokeJoin::bevel : StrokeJoin::miter);
        const QPen& pen = kit.pen(stroke);
        EXPECT_EQ(pen.color(), toQColor(colour)) << i;
        EXPECT_EQ(pen.widthF(), 0.5 + i);
        EXPECT_EQ(pen.capStyle(), i % 2 ? Qt::RoundCap : Qt::FlatCap);
        EXPECT_EQ(pen.joinStyle(), i % 3 ? Qt::BevelJoin : Qt::MiterJoin);
        EXPECT_EQ(pen.miterLimit(), 2.0); // half the usual ratio: QPen measures from the join
        painter.setPen(pen);

        // Flipping the colour bits but not the alpha gives the brush a colour different from the
        // pen's, so a mix-up of the two would show.
        const QBrush& brush = kit.brush(Paint::fill(colour ^ 0x00FFFFFFu));
        EXPECT_EQ(brush.color(), toQColor(colour ^ 0x00FFFFFFu)) << i;
        painter.setBrush(brush);
        if (i % 7 == 0)
            painter.save();

        EXPECT_EQ(painter.pen().color(), toQColor(colour)) << i;
        EXPECT_EQ(painter.pen().widthF(), 0.5 + i);
        EXPECT_EQ(painter.brush().color(), toQColor(colour ^ 0x00FFFFFFu));
    }
    // Saved states come back last first, so the steps are walked downwards: 35, 28, and so on to
    // 0, one restore for each save.
    for (int i = 39; i >= 0; --i) {
        if (i % 7 == 0) {
            painter.restore(); // the state saved after step i, untouched since
            const Argb colour = 0xFF000000u | static_cast<Argb>(i * 0x050301);
            EXPECT_EQ(painter.pen().color(), toQColor(colour)) << i;
            EXPECT_EQ(painter.pen().widthF(), 0.5 + i);
        }
    }
}

TEST(PaintKit, StrokesAndFillsWithAGradient)
{
    PaintKit kit;
    const std::array<GradientStop, 2> stops { { { 0, 0xFF000000 }, { 1, 0xFFFFFFFF } } };
    const Gradient gradient = Gradient::radial(QPointF(0, 0), 1, stops);
    Paint paint = Paint::stroke(0xFF000000, 3);
    // The paint holds only the gradient's address, so the gradient has to outlive its use.
    paint.shader = &gradient;
    EXPECT_EQ(kit.pen(paint).brush(), gradient.brush());
    EXPECT_EQ(kit.pen(paint).widthF(), 3);
    paint.style = PaintStyle::fill;
    EXPECT_EQ(kit.brush(paint), gradient.brush());
}

}
}
