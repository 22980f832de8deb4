#include "pet/desk/painting/saying_painter.h"

#include "pet/mind/chatter.h"
#include "toolkit/canvas.h"
#include "toolkit/text_images.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

Saying line(const char* text, double age)
{
    Saying saying { text };
    saying.age = age;
    return saying;
}

// The bubble of `saying` alone, on a transparent 400 x 300 picture.
QImage painted(const Saying& saying, const BubbleAnchor& anchor)
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        TextImages glyphs;
        SayingPainter().paint(canvas, glyphs, &saying, anchor);
    }
    return image;
}

TEST(SayingPainter, PlacesTheBubbleAboveTheHeadOrBelowTheFeet)
{
    const BubbleAnchor anchor { .headX = 400, .headTop = 300, .feet = 420, .size = 120, .viewWidth = 1000 };
    const Saying four = line("🐟 🍓 🧶 ✨", 1.0);
    ASSERT_EQ(four.glyphs.size(), 4u);
    const std::optional<SayingPlace> above = SayingPainter::place(&four, anchor);
    ASSERT_TRUE(above);
    EXPECT_TRUE(above->above);
    EXPECT_NEAR(above->box.width(), 133.92, 1e-9);
    EXPECT_NEAR(above->box.height(), 42, 1e-9);
    EXPECT_NEAR(above->box.bottom(), 300 - 0.35 * 24, 1e-9);

    // A head close to the top puts the bubble under the feet.
    BubbleAnchor high = anchor;
    high.headTop = 2.55 * 24 + 7;
    const std::optional<SayingPlace> below = SayingPainter::place(&four, high);
    ASSERT_TRUE(below);
    EXPECT_FALSE(below->above);
    EXPECT_NEAR(below->box.top(), 420 + 0.2 * 24 + 0.45 * 24, 1e-9);

    // Near the left edge the box keeps 8 points inside.
    BubbleAnchor left = anchor;
    left.headX = 10;
    EXPECT_NEAR(SayingPainter::place(&four, left)->box.left(), 8, 1e-9);

    // No line, or a line not yet (or no longer) visible, places nothing.
    EXPECT_EQ(SayingPainter::place(nullptr, anchor), std::nullopt);
    const Saying gone = line("🐟", 3.25);
    EXPECT_EQ(SayingPainter::place(&gone, anchor), std::nullopt);
}

// A bubble's look is keyed apart from where it stands: moved with the pet it keeps its key,
// and it changes with what it shows, its tail's place on the box, and where it sits.
TEST(SayingPainter, KeysItsLookApartFromItsPlace)
{
    const BubbleAnchor anchor { .headX = 400, .headTop = 300, .feet = 420, .size = 120, .viewWidth = 1000 };
    const Saying settled = line("🐟 🍓", 1.5);
    const std::optional<SayingLook> look = SayingPainter::look(&settled, anchor);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->at, SayingPainter::place(&settled, anchor)->box.topLeft());
    BubbleAnchor moved = anchor;
    moved.headX += 37.25;
    moved.headTop -= 11.5;
    moved.feet -= 11.5;
    const std::optional<SayingLook> movedLook = SayingPainter::look(&settled, moved);
    ASSERT_TRUE(movedLook);
    EXPECT_EQ(movedLook->key, look->key);
    EXPECT_EQ(movedLook->at, look->at + QPointF(37.25, -11.5));

    struct Case {
        const char* what;
        Saying saying;
        BubbleAnchor anchor;
    };
    BubbleAnchor atEdge = anchor;
    atEdge.headX = 30;
    BubbleAnchor nearTop = anchor;
    nearTop.headTop = 40;
    BubbleAnchor larger = anchor;
    larger.size = 150;
    const Case cases[] {
        { "other glyphs", line("🐟 🧶", 1.5), anchor },
        { "a glyph popping", line("🐟 🍓", 0.4), anchor },
        { "fading", line("🐟 🍓", 3.5), anchor },
        { "its tail off the middle at the view's edge", settled, atEdge },
        { "below the feet", settled, nearTop },
        { "a larger pet", settled, larger },
    };
    for (const Case& c : cases) {
        const std::optional<SayingLook> other = SayingPainter::look(&c.saying, c.anchor);
        ASSERT_TRUE(other) << c.what;
        EXPECT_NE(other->key, look->key) << c.what;
    }
    EXPECT_EQ(SayingPainter::look(nullptr, anchor), std::nullopt);
}

TEST(SayingPainter, PaintsAPaperBoxWithItsTailTowardTheHead)
{
    const BubbleAnchor anchor { .headX = 200, .headTop = 150, .feet = 250, .size = 120, .viewWidth = 400 };
    const Saying saying = line("🐟 🍓", 1.0);
    const QImage image = painted(saying, anchor);
    const QRectF box = SayingPainter::place(&saying, anchor)->box;
    const QColor inside = image.pixelColor(int(box.left() + 6), int(box.center().y()));
    EXPECT_GT(inside.alpha(), 230);
    EXPECT_GT(inside.red(), 240) << "paper, not ink";
    // The tail reaches below the box toward the head; beside it is empty.
    EXPECT_GT(image.pixelColor(200, int(box.bottom() + 4)).alpha(), 200);
    EXPECT_EQ(image.pixelColor(int(box.left() + 2), int(box.bottom() + 8)).alpha(), 0);
}

// A fading bubble fades as one sheet of paper: the tail's line, drawn under the box's fill
// where the tail joins it, does not show through.
TEST(SayingPainter, FadesAsOneSheet)
{
    const BubbleAnchor anchor { .headX = 200, .headTop = 150, .feet = 250, .size = 120, .viewWidth = 400 };
    Saying saying = line("🐟 🍓", 1.0);
    while (chatter::bubbleAlpha(2, saying.age) > 0.5)
        saying.age += 0.01;
    const QImage image = painted(saying, anchor);
    const double g = SayingPainter::glyphSize(anchor.size);
    const QRectF box = SayingPainter::place(&saying, anchor)->box;
    // Where the tail's base lies inside the box, between the two glyphs, and beside them.
    const int y = static_cast<int>(box.bottom() - 0.525 * g);
    const QColor tail = image.pixelColor(static_cast<int>(anchor.headX), y);
    const QColor paper = image.pixelColor(static_cast<int>(box.left() + 0.25 * g), y);
    EXPECT_GT(paper.alpha(), 0);
    EXPECT_NEAR(tail.alpha(), paper.alpha(), 8);
    EXPECT_NEAR(tail.red(), paper.red(), 8);
    EXPECT_NEAR(tail.green(), paper.green(), 8);
}

TEST(SayingPainter, GlyphsPopInOneAfterAnother)
{
    EXPECT_EQ(SayingPainter::glyphScale(3, 0.96), 0) << "the fourth glyph starts at 0.96 s";
    EXPECT_GT(SayingPainter::glyphScale(3, 0.97), 0);
    EXPECT_NEAR(SayingPainter::glyphScale(0, 0.22), 1, 1e-12);
    double peak = 0;
    for (double age = 0; age <= 0.22; age += 0.001)
        peak = std::max(peak, SayingPainter::glyphScale(0, age));
    EXPECT_NEAR(peak, 1.1, 0.005) << "it overshoots by a tenth";
}

// A line's glyphs are drawn from one picture each, made once, whatever their pop: a sleeping
// pet's lines keep coming back, and text is the costliest drawing there is.
TEST(SayingPainter, ALineMakesOnePictureForEachGlyph)
{
    const BubbleAnchor anchor { .headX = 200, .headTop = 150, .feet = 250, .size = 75, .viewWidth = 400 };
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Canvas canvas(painter);
    TextImages glyphs;
    SayingPainter bubble;
    const Saying said = line("💭 🍕 ❓", 0);
    for (double age = 0; age < chatter::lineLife(static_cast<int>(said.glyphs.size())); age += 0.05) {
        const Saying at = line("💭 🍕 ❓", age);
        bubble.paint(canvas, glyphs, &at, anchor);
    }
    canvas.end();
    EXPECT_EQ(glyphs.size(), said.glyphs.size());
}

TEST(DreamBubblePainter, TwinklesAndThePop)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    const auto inked = [&](double size) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Canvas canvas(painter);
        QPainterPath scratch;
        DreamBubblePainter::twinkle(canvas, scratch, QPointF(20, 20), 0xFF000000, size);
        painter.end();
        return qAlpha(image.pixel(20, 20)) > 0;
    };
    EXPECT_FALSE(inked(0.3));
    EXPECT_TRUE(inked(5));

    const BubbleAnchor anchor { .headX = 400, .headTop = 300, .feet = 420, .size = 120, .viewWidth = 1000 };
    DreamBubble bubble;
    bubble.glyphs = { "🐟", "🌙" };
    bubble.age = 5;
    ASSERT_TRUE(DreamBubblePainter::cloudFor(&bubble, anchor));
    EXPECT_FALSE(DreamBubblePainter::bounds(&bubble, anchor).isEmpty());
    bubble.pop();
    bubble.step(0.2);
    EXPECT_TRUE(DreamBubblePainter::cloudFor(&bubble, anchor)) << "puffs burst while the pop lasts";
    bubble.step(0.3);
    EXPECT_EQ(DreamBubblePainter::cloudFor(&bubble, anchor), std::nullopt) << "gone 0.45 s after the pop";

    const DreamCloud cloud = bubbles::dreamCloud(CloudPlacement { .glyphs = 2, .feet = 420, .unit = 24, .width = 1000,
        .headTop = 300, .headX = 400, .size = 120 });
    const auto twinkles = DreamBubblePainter::twinkles(cloud, 0);
    EXPECT_NEAR(twinkles[0].first.x(), cloud.body.left() - 0.12 * cloud.bodyHeight, 1e-9);
    EXPECT_NEAR(twinkles[0].second, 0.5, 1e-9);
}

}
}
