/*
 * Checks where a note and its text card are drawn, mostly by calling NotePainter's static geometry
 * with fixed points and comparing the numbers. The flight cases follow a note through its 1400 ms,
 * from popping in to bursting, and the card cases place a box for a pet of size 100 on a screen
 * 1280 wide. The last test paints a card for real and probes pixels around the box that cardArea
 * gives.
 */
#include "pet/desk/friends/note_painter.h"

#include "tests/pet/desk/trace_canvas.h"
#include "toolkit/text_images.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(NotePainter, TheNoteHopsOverAndBurstsOnThePet)
{
    const QPointF from(100, 300);
    const QPointF target(400, 280);
    // Outside its time a note has no flight: the optional is empty at -1 ms and again at 1400 ms.
    // The calls below dereference it, so their times must stay inside that range.
    EXPECT_FALSE(NotePainter::flight(from, target, -1, 75));
    EXPECT_FALSE(NotePainter::flight(from, target, 1400, 75)) << "gone at 1400 ms";

    const NoteFlight start = *NotePainter::flight(from, target, 0, 75);
    EXPECT_EQ(start.centre, from);
    EXPECT_EQ(start.scale, 0) << "it pops in";
    // A quarter of the pet: 75 / 4 = 18.75.
    EXPECT_EQ(start.size, 18.75);

    const NoteFlight mid = *NotePainter::flight(from, target, 500, 75);
    // Three quarters of the way (an ease out), raised by the hop.
    EXPECT_NEAR(mid.centre.x(), 325, 1e-9);
    // Without the hop, y would be 300 - 0.75 * 20 = 285; the hop lifts it 19.6875 more, to
    // 265.3125.
    EXPECT_NEAR(mid.centre.y(), 285 - 0.35 * 0.75 * 75, 1e-9) << "it hops";

    const NoteFlight landed = *NotePainter::flight(from, target, 1000, 75);
    EXPECT_EQ(landed.centre, target);
    EXPECT_EQ(landed.scale, 1);
    EXPECT_EQ(landed.opacity, 1);
    EXPECT_EQ(landed.burst, 0);

    // The burst starts at 1000 ms and lasts 400, so at 1200 ms it is 200 / 400 = 0.5 through. A
    // quarter of this smaller pet is only 10 points, so the floor of 18 applies.
    const NoteFlight bursting = *NotePainter::flight(from, target, 1200, 40);
    EXPECT_DOUBLE_EQ(bursting.burst, 0.5);
    EXPECT_DOUBLE_EQ(bursting.opacity, 0.5);
    EXPECT_DOUBLE_EQ(bursting.scale, 1.3);
    EXPECT_EQ(bursting.size, 18) << "never smaller than 18 points";

    EXPECT_EQ(NotePainter::flight(QPointF(10, 10), QPointF(10, 10), 0, 75)->centre.y(), 18.75) << "kept below the top";
    // The note lands 0.69 * 40 = 27.6 to the side and 0.6 * 40 = 24 up. The last argument picks
    // the side: 100 is left of 400, 500 is right of it.
    EXPECT_EQ(NotePainter::landing(QPointF(400, 300), 40, 100), QPointF(400 - 27.6, 276));
    EXPECT_EQ(NotePainter::landing(QPointF(400, 300), 40, 500), QPointF(400 + 27.6, 276));
}

TEST(NotePainter, TheCardStaysOnScreenAboveItsAnchor)
{
    struct Case {
        const char* what;
        QPointF anchor;
        double textWidth;
        QRectF box;
    };
    // Pet size 100: font 16, card height 30.4, padding 24.32.
    const Case cases[] = {
        { "above the anchor", QPointF(500, 300), 100, QRectF(500 - 62.16, 300 - 21.28 - 15.2, 124.32, 30.4) },
        { "near the right edge", QPointF(1270, 300), 100, QRectF(1280 - 8 - 124.32, 300 - 21.28 - 15.2, 124.32, 30.4) },
        { "near the left edge", QPointF(0, 300), 100, QRectF(8, 300 - 21.28 - 15.2, 124.32, 30.4) },
        { "near the top", QPointF(500, 10), 100, QRectF(500 - 62.16, 8, 124.32, 30.4) },
    };
    // The first box spans y 263.52 to 293.92, ending 6.08 above its anchor. In the other cases a
    // centred box would cross the 8 point margin, so it is shifted and keeps its size.
    for (const Case& c : cases) {
        const QRectF box = NotePainter::cardBox(c.textWidth, c.anchor, 100, 1280);
        EXPECT_NEAR(box.x(), c.box.x(), 1e-9) << c.what;
        EXPECT_NEAR(box.y(), c.box.y(), 1e-9) << c.what;
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9) << c.what;
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9) << c.what;
    }
    EXPECT_EQ(NotePainter::fontSize(50), 13) << "never below 13 points";
    EXPECT_NEAR(NotePainter::cardArea(QPointF(500, 300), 100, 1280).width(), 300 + 24.32, 1e-9) << "three pet sizes of text at most";
}

TEST(NotePainter, ALongTextIsCutOnOneLine)
{
    NotePainter painter;
    const std::string longText(400, 'w');
    const QImage image = tracetest::render(1280, 400, [&](Canvas& canvas) {
        painter.paintCard(canvas, longText, QPointF(640, 200), 100, 1280);
    });
    // The card is as wide as three pet sizes of text and its padding, and one line high.
    const QRectF box = NotePainter::cardArea(QPointF(640, 200), 100, 1280);
    const auto inkAt = [&](double x, double y) { return image.pixel(static_cast<int>(x), static_cast<int>(y)) != tracetest::backdrop; };
    // Ink near both ends shows that the card fills its full 324.32 width; bare backdrop 3 points
    // outside shows that it neither spills over nor grows a second line.
    EXPECT_TRUE(inkAt(box.left() + box.height() / 2, box.center().y()));
    EXPECT_TRUE(inkAt(box.right() - box.height() / 2, box.center().y()));
    EXPECT_FALSE(inkAt(box.right() + 3, box.center().y()));
    EXPECT_FALSE(inkAt(box.center().x(), box.top() - 3));
    EXPECT_FALSE(inkAt(box.center().x(), box.bottom() + 3));
}

}
}
