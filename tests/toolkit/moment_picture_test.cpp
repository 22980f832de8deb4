#include "toolkit/moment_picture.h"

#include "tests/support/picture_difference.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;
// Spokes about the unit disc turning at a radian a second: their tips move a unit a second
// at most. They are wide enough for a spoke laid a pixel off to show beside its edges'
// softening.
const QRectF spokeBounds(-1.2, -1.2, 2.4, 2.4);
constexpr double spokeSpeed = 1;

void drawSpokes(Canvas& canvas, QPointF c, double unit, double time)
{
    for (int i = 0; i < 24; ++i) {
        const double angle = 2 * pi * i / 24 + time;
        const QPointF tip(std::cos(angle), std::sin(angle));
        canvas.drawLine(c + tip * (0.3 * unit), c + tip * unit,
            Paint::stroke(i % 2 == 1 ? 0xFF2040C0 : 0xFFE0A020, 0.3 * unit, StrokeCap::round));
    }
}

// A picture of `side` pixels with the canvas turned by `turn` and scaled by `scale` about its
// middle, on which `paint` draws.
template<typename Paint>
QImage drawn(int side, double turn, double scale, Paint&& paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    canvas.translate(side / 2.0, side / 2.0);
    canvas.rotate(turn);
    canvas.scale(scale);
    paint(canvas);
    canvas.end();
    return image;
}

// Laid from its picture where it lies, turned or scaled, between pixels, a drawing looks as
// it does drawn there directly: softened at its edges by the averaging and the resampling,
// but no pixel far from it.
TEST(MomentPictureTest, ALaidDrawingLooksAsItDoesDrawnDirectly)
{
    struct Case {
        double turn;
        double scale;
        QPointF at;
    };
    for (const Case& c : { Case { 0, 1, { 0, 0 } }, Case { 0, 1, { 0.3, 0.6 } }, Case { 0.4, 1, { 0.25, 0 } },
             Case { 0, 1.7, { 0, 0 } }, Case { -1.1, 0.6, { 0.5, 0.5 } } }) {
        MomentPicture kept;
        const auto laid = drawn(64, c.turn, c.scale, [&](Canvas& canvas) {
            EXPECT_TRUE(kept.lay(canvas, c.at, 20, spokeBounds, { .time = 0.3, .stepS = 0.1 }, spokeSpeed, 0,
                [](Canvas& on, double moment) { drawSpokes(on, QPointF(0, 0), 1, moment); }));
        });
        const auto direct = drawn(64, c.turn, c.scale, [&](Canvas& canvas) { drawSpokes(canvas, c.at, 20, 0.3); });
        const test::PictureDifference off = test::pictureDifference(laid, direct);
        const std::string where = std::to_string(c.turn) + " " + std::to_string(c.scale);
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
    }
}

// One picture stands for every lay within its moment, its look and its fineness, kept while
// a few others are laid; a stepped clock keeps one for every step, and a clock that runs on
// none whose moment would not last a fifteenth of a second.
TEST(MomentPictureTest, OnePictureIsDrawnForEachMoment)
{
    MomentPicture kept;
    int draws = 0;
    const auto lay = [&](double unit, MomentPicture::Clock clock, std::uint64_t look = 0) {
        bool laid = false;
        (void)drawn(96, 0, 1, [&](Canvas& canvas) {
            laid = kept.lay(canvas, QPointF(0, 0), unit, spokeBounds, clock, spokeSpeed, look,
                [&](Canvas& on, double moment) {
                    ++draws;
                    drawSpokes(on, QPointF(0, 0), 1, moment);
                });
        });
        return laid;
    };
    // Shown 4 pixels a unit (6.7 in the picture, its fineness rounded up to a quarter
    // octave), spokes turning a unit a second move a quarter of a shown pixel in 1/18 s.
    EXPECT_TRUE(lay(4, { .time = 0.0, .stepS = 0.01 }));
    EXPECT_TRUE(lay(4, { .time = 0.03, .stepS = 0.01 }));
    EXPECT_EQ(draws, 1) << "the same moment";
    EXPECT_TRUE(lay(4.1, { .time = 0.03, .stepS = 0.01 }));
    EXPECT_EQ(draws, 1) << "a size within the picture's fineness";
    EXPECT_TRUE(lay(4, { .time = 0.5, .stepS = 0.01 }));
    EXPECT_EQ(draws, 2) << "a later moment";
    EXPECT_TRUE(lay(4, { .time = 0.5, .stepS = 0.01 }, 7));
    EXPECT_EQ(draws, 3) << "another look";
    EXPECT_TRUE(lay(4, { .time = 0.5, .stepS = 0.01 }));
    EXPECT_EQ(draws, 3) << "the first look again, kept beside the other (as two eyes are)";
    EXPECT_TRUE(lay(9, { .time = 0.5, .stepS = 0.01 }, 7));
    EXPECT_EQ(draws, 4) << "another fineness";
    EXPECT_EQ(kept.drawn(), draws);

    // Shown 40 pixels a unit, the spokes' moment is far below a fifteenth of a second, and
    // at 4 just below it: a stepped clock keeps their pictures, one that runs on draws them
    // directly; at 2 a moment lasts a ninth of a second.
    EXPECT_TRUE(lay(40, { .time = 2.0, .stepS = 0.25 }));
    EXPECT_FALSE(lay(40, { .time = 2.0 }));
    EXPECT_FALSE(lay(4, { .time = 2.0 }));
    EXPECT_TRUE(lay(2, { .time = 2.0 }));
    // Nothing is kept of what does not show.
    EXPECT_FALSE(lay(0, { .time = 2.0, .stepS = 0.25 }));
}

}
}
