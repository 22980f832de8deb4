/*
 * Follows a custom figure from its stored document to pixels. The rig tests check that a pose
 * depends on the document and the time alone: a common bob for everything, and for some roles a
 * swing about a hinge. The painter tests check the outline made from a shape's points, and the
 * body part tests check where the figure lands on a face and what is painted there. The tests that
 * paint also save their pictures when PEMMO_SNAPSHOT_DIR is set.
 */
#include "pet/custom/shape_painter.h"
#include "pet/custom/shape_rig.h"
#include "pet/rig/custom_body_part.h"
#include "tests/pet/rig/face_test_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

CustomShape shapeOf(ShapeRole role, std::vector<QPointF> points, ShapeStyle style = ShapeStyle::polygon)
{
    CustomShape shape;
    shape.role = role;
    shape.style = style;
    shape.points = std::move(points);
    return shape;
}

// The tests address these shapes by index: 0 is the body, 1 to 3 are arms and 4 is an accent, so a
// new shape belongs at the end. The body is a square of 200 centred on (256, 256). The mouth is
// set because a document has none by default.
ShapeDoc figure()
{
    ShapeDoc doc;
    doc.mouth = QPointF(256.0, 300.0);
    doc.shapes = {
        shapeOf(ShapeRole::body, { { 156.0, 156.0 }, { 356.0, 156.0 }, { 356.0, 356.0 }, { 156.0, 356.0 } }),
        shapeOf(ShapeRole::arm, { { 100.0, 250.0 }, { 160.0, 240.0 }, { 160.0, 260.0 } }),
        shapeOf(ShapeRole::arm, { { 412.0, 250.0 }, { 352.0, 240.0 }, { 352.0, 260.0 } }),
        shapeOf(ShapeRole::arm, { { 256.0, 400.0 }, { 250.0, 450.0 }, { 262.0, 450.0 } }),
        shapeOf(ShapeRole::accent, { { 200.0, 200.0 }, { 220.0, 200.0 }, { 210.0, 220.0 } }),
    };
    return doc;
}

TEST(ShapeRigTest, AtTimeZeroTheDocumentIsDrawnAsStored)
{
    const ShapeDoc doc = figure();
    const ShapeDoc posed = ShapeRig::pose(doc, 0.0);
    EXPECT_EQ(posed.shapes, doc.shapes);
    EXPECT_EQ(posed.eyeLeft, doc.eyeLeft);
    EXPECT_EQ(posed.mouth, doc.mouth);
}

TEST(ShapeRigTest, BobLiftsEverythingTogether)
{
    const ShapeDoc doc = figure();
    // Half way through the bob the figure is at its highest: 1.8 % of the canvas.
    const double lift = ShapeRig::bob(doc.canvas, 0.9);
    // The lift is negative because y grows downward: on a canvas of 512 it is -9.216.
    EXPECT_NEAR(lift, -512 * 0.018, 1e-9);
    const ShapeDoc posed = ShapeRig::pose(doc, 0.9);
    EXPECT_EQ(posed.eyeLeft, doc.eyeLeft + QPointF(0, lift));
    EXPECT_EQ(posed.eyeRight, doc.eyeRight + QPointF(0, lift));
    EXPECT_EQ(*posed.mouth, *doc.mouth + QPointF(0, lift));
    // The body has no swing, so the lift is its whole motion. For the accent, the next line checks
    // that posing the whole document agrees with posing that one shape.
    EXPECT_EQ(posed.shapes[0].points[0], doc.shapes[0].points[0] + QPointF(0, lift));
    EXPECT_EQ(posed.shapes[4].points, ShapeRig::posed(doc, 4, 0.9).points);
}

TEST(ShapeRigTest, PairsOfARoleSwingInMirror)
{
    const ShapeDoc doc = figure();
    const double t = 0.7;
    // At 0.7 s the sine's argument is 70 degrees, so the angle is about 0.94 * 0.16 = 0.15
    // radians.
    const double expected = std::sin(std::numbers::pi * t / 1.8) * 0.16;
    EXPECT_NEAR(ShapeRig::angle(doc, 1, t), expected, 1e-12);
    // The sign follows the shape's place among those of its own role, not its index or its side of
    // the body: the first arm is positive, the second negative, the third positive again.
    EXPECT_NEAR(ShapeRig::angle(doc, 2, t), -expected, 1e-12);
    EXPECT_NEAR(ShapeRig::angle(doc, 3, t), expected, 1e-12);
    EXPECT_EQ(ShapeRig::angle(doc, 0, t), 0.0);
    EXPECT_EQ(ShapeRig::angle(doc, 4, t), 0.0);
}

TEST(ShapeRigTest, RoleMotions)
{
    struct Case {
        ShapeRole role;
        double swing;
        double rate;
    };
    // The arm's 0.16 is the same factor the mirror test above uses by hand. Roles with a swing of
    // 0 only follow the bob.
    const Case cases[] = {
        { ShapeRole::arm, 0.16, 1.0 },
        { ShapeRole::wing, 0.2, 0.8 },
        { ShapeRole::leg, 0.09, 1.0 },
        { ShapeRole::ear, 0.13, 1.4 },
        { ShapeRole::tail, 0.22, 0.9 },
        { ShapeRole::horn, 0.05, 1.6 },
        { ShapeRole::head, 0.03, 1.0 },
        { ShapeRole::body, 0.0, 1.0 },
        { ShapeRole::cheek, 0.0, 1.0 },
        { ShapeRole::accent, 0.0, 1.0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeRig::motionOf(c.role).swing, c.swing) << enumName(c.role);
        EXPECT_EQ(ShapeRig::motionOf(c.role).rate, c.rate) << enumName(c.role);
    }
}

TEST(ShapeRigTest, ShapesTurnAboutTheirPointNearestTheBody)
{
    const ShapeDoc doc = figure();
    // The arms reach out to x = 100 and x = 412, but only the body shape counts for these bounds.
    EXPECT_EQ(ShapeRig::bodyBounds(doc), QRectF(156.0, 156.0, 200.0, 200.0));
    // Distance is measured to the middle of the body, (256, 256). From there (160, 260) is 96
    // across and 4 down, while (160, 240) is 96 across and 16 up, so the former is the hinge.
    EXPECT_EQ(ShapeRig::hinge(doc, doc.shapes[1]), QPointF(160.0, 260.0));
    // The hinge point itself stays put while the rest turns.
    const CustomShape arm = ShapeRig::posed(doc, 1, 0.7);
    const double lift = ShapeRig::bob(doc.canvas, 0.7);
    // Point 2 is the hinge, so it gets the lift and no turn.
    EXPECT_EQ(arm.points[2], QPointF(160.0, 260.0 + lift));
    EXPECT_NE(arm.points[0], QPointF(100.0, 250.0 + lift));

    // Without a body shape, the middle of everything counts; a tie keeps the earlier point.
    ShapeDoc loose;
    loose.shapes = { shapeOf(ShapeRole::tail, { { 0.0, 0.0 }, { 10.0, 0.0 } }) };
    EXPECT_EQ(ShapeRig::bodyBounds(loose), QRectF(0.0, 0.0, 10.0, 0.0));
    EXPECT_EQ(ShapeRig::hinge(loose, loose.shapes[0]), QPointF(0.0, 0.0));
    // A shape without points has nothing to hinge on and gets the middle of the bounds.
    EXPECT_EQ(ShapeRig::hinge(loose, CustomShape {}), QPointF(5.0, 0.0));
}

TEST(ShapePainterTest, OutlinesByStyleAndCount)
{
    const QPainterPath twoPoints
        = ShapePainter::pathOf(shapeOf(ShapeRole::body, { { 0, 0 }, { 10, 0 } }, ShapeStyle::smooth));
    // Two points give straight lines even in the smooth style. A single curve would already add
    // three elements after the opening move.
    ASSERT_EQ(twoPoints.elementCount(), 3);
    EXPECT_TRUE(twoPoints.elementAt(1).isLineTo());

    const std::vector<QPointF> corners { { 0, 0 }, { 100, 0 }, { 50, 80 } };
    const QPainterPath polygon = ShapePainter::pathOf(shapeOf(ShapeRole::body, corners));
    EXPECT_EQ(polygon.boundingRect(), QRectF(0, 0, 100, 80));

    const QPainterPath smooth = ShapePainter::pathOf(shapeOf(ShapeRole::body, corners, ShapeStyle::smooth));
    // Three cubic segments ending on each corner in turn, the last back at the first.
    ASSERT_EQ(smooth.elementCount(), 1 + 3 * 3);
    // QPainterPath stores a cubic as three elements, with its end point last. After the opening
    // move at 0, segment 0 takes elements 1 to 3 and segment 2 takes 7 to 9, where 9 is the first
    // corner again.
    for (int segment = 0; segment < 3; ++segment) {
        EXPECT_EQ(smooth.elementAt(1 + 3 * segment).type, QPainterPath::CurveToElement);
        EXPECT_EQ(QPointF(smooth.elementAt(3 + 3 * segment)), corners[(segment + 1) % 3]);
    }
    // First control point: p0 + (p1 - p2) / 6.
    EXPECT_EQ(QPointF(smooth.elementAt(1)), QPointF(0, 0) + (QPointF(100, 0) - QPointF(50, 80)) / 6.0);
    // Rounded: the curve bulges past the straight triangle.
    EXPECT_GT(smooth.boundingRect().width(), 100.0);

    EXPECT_TRUE(ShapePainter::pathOf(CustomShape {}).isEmpty());
}

// Lets a face paint one given document through the body part. It holds only references, so both
// must outlive it; a change to the document shows at the next paint.
struct Fixed {
    const CustomBodyPart& part;
    const ShapeDoc& doc;
    void paint(const PartContext& context) const { part.paintDoc(context, doc); }
};

TEST(CustomBodyPartTest, EyeMarksLandOnTheRigsEyes)
{
    ShapeDoc doc;
    FaceFrame frame;
    frame.centre = QPointF(400, 300);
    frame.eyeSpacing = 56;
    // The default eyes are 112 apart, twice the spacing of 56, so the scale is 1 and the square
    // keeps its 512. The point midway between the eyes, (256, 230), falls on the frame's centre.
    const std::optional<QRectF> square = CustomBodyPart::placement(doc, frame);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), QSizeF(512, 512));
    EXPECT_EQ(square->topLeft() + QPointF(256, 230), QPointF(400, 300));

    struct Case {
        double leftX;
        double rightX;
    };
    // The scale divides by the distance from left eye to right eye, so eyes that nearly coincide
    // or stand in the wrong order get no placement.
    for (const Case c : { Case { 200, 200.5 }, Case { 312, 200 }, Case { 200, 199.5 } }) {
        doc.eyeLeft.setX(c.leftX);
        doc.eyeRight.setX(c.rightX);
        EXPECT_FALSE(CustomBodyPart::placement(doc, frame)) << c.leftX << " " << c.rightX;
    }
    // A fresh document restores usable eyes, so the canvas of 0 is the only reason left to refuse.
    doc = ShapeDoc {};
    doc.canvas = 0;
    EXPECT_FALSE(CustomBodyPart::placement(doc, frame));
}

// Counts strongly red pixels. The fill 0xFF40C080 has a red of 64 and a green of 192, so it is
// never counted.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Argb p = image.pixel(x, y);
            if (redOf(p) > 200 && greenOf(p) < 60)
                ++count;
        }
    }
    return count;
}

TEST(CustomBodyPartTest, PaintsFilledAndOutlinedShapes)
{
    ShapeDoc doc;
    // Eyes 112 units apart on a 40-spacing face: k = 80 / 112.
    CustomShape body = shapeOf(ShapeRole::body, { { 156, 156 }, { 356, 156 }, { 356, 356 }, { 156, 356 } });
    body.fill = 0xFF40C080;
    body.stroke = 0xFFFF0000;
    body.strokeWidth = 0;
    doc.shapes = { body };
    facetest::Face face;
    const CustomBodyPart part;
    QImage image = face.paint(Fixed { part, doc });
    EXPECT_EQ(face.depthAfter, 1);
    const double k = 80.0 / 112.0;
    // The point midway between the eyes lands on (120, 120), which puts the drawing's corner near
    // (-62.9, -44.3). The middle of the body's left side is then near (48.6, 138.6); the fill is
    // probed three pixels inside it.
    const QPointF topLeft = QPointF(120, 120) - QPointF(256, 230) * k;
    const QPointF edge = topLeft + QPointF(156, 256) * k;
    EXPECT_EQ(facetest::at(image, edge.x() + 3, edge.y()), 0xFF40C080u);
    // A stroke colour with no width leaves only the fill.
    EXPECT_EQ(redPixels(image), 0);

    // A stroke is centred on the outline, so the pixel on the edge itself must now be red.
    doc.shapes[0].strokeWidth = 12;
    image = face.paint(Fixed { part, doc });
    EXPECT_EQ(facetest::at(image, edge.x(), edge.y()), 0xFFFF0000u);
    EXPECT_GT(redPixels(image), 0);
    if (qEnvironmentVariableIsSet("PEMMO_SNAPSHOT_DIR"))
        image.save(qEnvironmentVariable("PEMMO_SNAPSHOT_DIR") + "/custom_body.png");
}

}
}

namespace pemmo {
namespace {

TEST(CustomBodyPartTest, FigureMovesWithTheSceneTime)
{
    ShapeDoc doc = figure();
    // One fill for each shape of figure(), in its order. The loop runs over the shapes, so a shape
    // added there needs a fill here, or the read goes past the array.
    const std::uint32_t fills[] = { 0xFFF0C080, 0xFFE0A060, 0xFFE0A060, 0xFFD08850, 0xFFFF8080 };
    for (std::size_t i = 0; i < doc.shapes.size(); ++i) {
        doc.shapes[i].style = ShapeStyle::smooth;
        doc.shapes[i].fill = fills[i];
        doc.shapes[i].stroke = 0xFF3A2A20;
        doc.shapes[i].strokeWidth = 6;
    }
    facetest::Face face;
    const CustomBodyPart part;
    const QImage still = face.paint(Fixed { part, doc });
    // At 0.9 s the bob is at its top, so the picture must differ from the first.
    face.time = 0.9;
    const QImage moved = face.paint(Fixed { part, doc });
    EXPECT_GT(facetest::countUnlike(still, facetest::backdrop), 5000);
    EXPECT_NE(still, moved);
    if (qEnvironmentVariableIsSet("PEMMO_SNAPSHOT_DIR")) {
        still.save(qEnvironmentVariable("PEMMO_SNAPSHOT_DIR") + "/custom_still.png");
        moved.save(qEnvironmentVariable("PEMMO_SNAPSHOT_DIR") + "/custom_moved.png");
    }
}

}
}
