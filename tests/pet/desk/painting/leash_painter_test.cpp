/*
 * Checks how a rope is drawn from a peg to a pet: where the body cuts it off, how tension and the
 * pet's colours change its look, and what remains when a number is bad. The painting tests first
 * shape a Rope with step or reset, then paint it inside render, and only then read the painter's
 * results, because those describe the paint just done. Width, ink and body radius are checked
 * through static functions that need neither rope nor canvas.
 */
#include "pet/desk/painting/leash_painter.h"

#include "tests/pet/desk/trace_canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

using tracetest::changedPixels;
using tracetest::render;

// A rope from a peg at (40, 40) hanging towards a pet at `pet`, settled for a second.
Rope hungRope(QPointF pet, double length)
{
    Rope rope;
    for (int i = 0; i < 60; ++i)
        rope.step(1.0 / 60, 40, 40, pet.x(), pet.y(), length, 2.2 * 300, 0, 0, 400, 300);
    return rope;
}

// The body's size is passed as a function of direction; this one ignores the direction, so the
// body is a circle of radius r.
LeashPainter::RadiusAt round(double r)
{
    return [r](double, double) { return r; };
}

TEST(LeashPainter, ARopeIsCutWhereItGoesUnderTheBody)
{
    const QPointF pet(260, 160);
    const Rope rope = hungRope(pet, 300);
    LeashPainter painter;
    const QImage image = render(400, 300, [&](Canvas& canvas) {
        painter.paint(canvas, rope, round(40), LeashPainter::plainInk, 40, 40, pet.x(), pet.y(), 300);
        // The body is painted after the rope, so it covers the cut end: the rope stops 32 from the
        // centre and the body's edge is at 40.
        canvas.drawCircle(pet, 40, Paint::fill(0xFF7FC8A9));
    }, "leash_slack");
    EXPECT_TRUE(painter.drewRope());
    ASSERT_GT(painter.lastOutside(), 0);
    ASSERT_LT(painter.lastOutside(), 16);
    // The shown points are rope points 0 to lastOutside plus one extra point where the rope is
    // cut, hence the 2.
    EXPECT_EQ(painter.shownCount(), painter.lastOutside() + 2);
    const QPointF cut = painter.shownPoint(painter.shownCount() - 1) - pet;
    // The cut lies at 0.8 of the body's radius: 0.8 * 40 = 32.
    EXPECT_NEAR(std::hypot(cut.x(), cut.y()), 32, 0.5);
    EXPECT_GT(changedPixels(image), 0);
}

TEST(LeashPainter, ABodyOfNoSizeLetsTheRopeRunToTheCollar)
{
    const QPointF pet(300, 100);
    const Rope rope = hungRope(pet, 200);
    LeashPainter painter;
    render(400, 300, [&](Canvas& canvas) {
        // The collar is given at x = 305 although the rope was settled towards 300, so the painter
        // has to close a gap of 5.
        painter.paint(canvas, rope, round(0), LeashPainter::plainInk, 40, 40, 305, 100, 200);
    }, "leash_taut");
    // With radius 0 even the last rope point, index 16, counts as outside, so all 17 points show
    // and no cut point is added.
    EXPECT_EQ(painter.lastOutside(), 16);
    EXPECT_EQ(painter.shownCount(), 17);
    // The rope's end is bent onto the collar, which moved since the last step.
    EXPECT_EQ(painter.shownPoint(16), QPointF(305, 100));
    EXPECT_EQ(painter.shownPoint(0), QPointF(40, 40));
}

TEST(LeashPainter, APetOnThePegShowsOnlyThePeg)
{
    Rope rope;
    // The pet is 2 from the peg and its radius is 30, so the whole rope lies under the body.
    rope.reset(40, 40, 42, 40);
    LeashPainter painter;
    const QImage image = render(100, 100, [&](Canvas& canvas) {
        painter.paint(canvas, rope, round(30), LeashPainter::plainInk, 40, 40, 42, 40, 200);
    });
    EXPECT_EQ(painter.lastOutside(), 0);
    EXPECT_FALSE(painter.drewRope());
    // Only the peg and its shadow: nothing far from the peg changed.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (std::hypot(x - 40, y - 41) > 10) {
                ASSERT_EQ(image.pixel(x, y), tracetest::backdrop) << x << "," << y;
            }
        }
    }
    EXPECT_GT(changedPixels(image), 0);
}

TEST(LeashPainter, TensionThinsAndPalesTheRope)
{
    struct Case {
        double tension;
        double width;
        double towardWhite;
    };
    // Up to tension 1 the look stays plain. Above it the width shrinks by 1.5 times the excess and
    // the colour moves towards white by the excess, which stops counting at 0.3: tension 1.15
    // gives 4.2 * (1 - 0.225) = 3.255, and 2 looks the same as 1.3.
    const Case cases[] = { { 0.5, 4.2, 0 }, { 1, 4.2, 0 }, { 1.15, 3.255, 0.15 }, { 1.3, 2.31, 0.3 }, { 2, 2.31, 0.3 } };
    const Argb ink = 0xFF3D7BF7;
    for (const Case& c : cases) {
        const LeashPainter::RopeLook look = LeashPainter::lookAt(ink, c.tension);
        EXPECT_NEAR(look.width, c.width, 1e-12) << c.tension;
        // Red starts at 61, so at 1.15 it is 61 + 194 * 0.15 = 90.1, rounded to 90.
        EXPECT_EQ(redOf(look.color), static_cast<int>(std::lround(0x3D + (255 - 0x3D) * c.towardWhite))) << c.tension;
        EXPECT_EQ(alphaOf(look.color), 255);
    }
    // A tension that is not a number falls back to the slack look, with full width and unchanged
    // ink.
    const auto nanLook = LeashPainter::lookAt(ink, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nanLook, (LeashPainter::RopeLook { ink, 4.2 }));
}

TEST(LeashPainter, InkStandsOutFromThePet)
{
    struct Case {
        Argb face;
        Argb background;
        Argb ink;
    };
    // The reddish-pet ink needs a face that is opaque, strongly coloured and near red, on a
    // background that is not that same red. The first and third rows each break one of these
    // conditions with an otherwise pure red face.
    const Case cases[] = {
        { 0x00FF0000, 0xFF000000, LeashPainter::plainInk },
        { 0xFFFF0000, 0xFF000000, LeashPainter::reddishPetInk },
        { 0xFFFF0000, 0xFFFF0000, LeashPainter::plainInk },
        { 0xFFFF8000, 0xFF000000, LeashPainter::plainInk }, // orange, hue 30
        { 0xFFFF0060, 0xFF000000, LeashPainter::reddishPetInk }, // pinkish red, hue 337
        { 0xFF808080, 0xFF000000, LeashPainter::plainInk },
        { 0xFF000000, 0xFF101010, LeashPainter::plainInk },
        { 0xFFFFB0B0, 0xFF000000, LeashPainter::plainInk }, // pale, saturation 0.31
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeashPainter::inkFor(c.face, c.background), c.ink) << std::hex << c.face;
}

TEST(LeashPainter, EllipseRadiusPerDirection)
{
    // The radii are in the order left, up, right, down, with y growing downwards. A direction of
    // no length is treated as pointing right and gives 30.
    const std::array<double, 4> radii { 10, 20, 30, 40 };
    EXPECT_DOUBLE_EQ(LeashPainter::ellipse(radii, 0, 0), 30);
    EXPECT_DOUBLE_EQ(LeashPainter::ellipse(radii, -1, 0), 10);
    EXPECT_DOUBLE_EQ(LeashPainter::ellipse(radii, 0, -1), 20);
    EXPECT_DOUBLE_EQ(LeashPainter::ellipse(radii, 5, 0), 30);
    // Between two axes the radius follows the quarter ellipse of the two nearest sides, here right
    // 30 and down 40, which gives about 33.94 on the diagonal.
    EXPECT_NEAR(LeashPainter::ellipse(radii, 1, 1), 1 / std::sqrt(0.5 / 900 + 0.5 / 1600), 1e-12);
}

TEST(LeashPainter, BadNumbersDrawNoRope)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Rope rope;
    rope.reset(40, 40, 200, 100);
    LeashPainter painter;
    const QImage image = render(300, 200, [&](Canvas& canvas) {
        painter.paint(canvas, rope, [](double, double) { return std::numeric_limits<double>::quiet_NaN(); },
            LeashPainter::plainInk, 40, 40, nan, 100, 200);
    });
    EXPECT_FALSE(painter.drewRope());
    EXPECT_GT(changedPixels(image), 0); // the peg still shows
    render(300, 200, [&](Canvas& canvas) {
        painter.paint(canvas, rope, [](double, double) { return std::numeric_limits<double>::quiet_NaN(); },
            LeashPainter::plainInk, 40, 40, 200, 100, nan);
    });
    // A rope length that is not a number does not stop the rope, nor does such a radius; in the
    // first paint it was the pet's position that did. The same painter is used again, so this also
    // shows that drewRope is set anew by each paint.
    EXPECT_TRUE(painter.drewRope());
}

}
}
