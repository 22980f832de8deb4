#include "toolkit/picture_frame.h"

#include "tests/support/composed_pictures.h"
#include "toolkit/opaque_region.h"

#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace pemmo {
namespace {

// The pixels of boxes composed.
QRegion composed(std::span<const QRect> boxes)
{
    QRegion region;
    for (const QRect& box : boxes)
        region += box;
    return region;
}

QImage square(QColor colour, int side = 10)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A frame is composed again only where a slot's picture or place changed, the pictures laid
// in their slots' order over clear pixels; an expose composes what it asks for.
TEST(PictureFrame, ComposesOnlyWhereASlotChanged)
{
    test::ComposedPictures kept(QSize(100, 80));
    PictureFrame frame(kept);
    const KeptPictures::Id red = kept.keep(square(Qt::red));
    const KeptPictures::Id blue = kept.keep(square(Qt::blue));
    const QRect window(0, 0, 100, 80);

    std::vector<KeptPictures::Laid> laid { { red, QRect(10, 10, 10, 10) }, { blue, QRect(15, 15, 10, 10) } };
    EXPECT_EQ(composed(frame.show(laid, window)), QRegion(window));
    EXPECT_EQ(kept.window().pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(kept.window().pixelColor(17, 17), QColor(Qt::blue));

    EXPECT_TRUE(frame.show(laid, window).empty());
    // The blue square moves: where it was and where it is are composed, the red one beneath
    // showing again.
    laid[1].pixels.translate(30, 0);
    EXPECT_EQ(composed(frame.show(laid, window)), QRegion(QRect(15, 15, 10, 10)) + QRect(45, 15, 10, 10));
    EXPECT_EQ(kept.window().pixelColor(17, 17), QColor(Qt::red));
    EXPECT_EQ(kept.window().pixelColor(22, 22).alpha(), 0);
    EXPECT_EQ(kept.window().pixelColor(47, 17), QColor(Qt::blue));
    // An empty slot shows nothing, wherever it stands.
    laid[0].id = KeptPictures::none;
    EXPECT_EQ(composed(frame.show(laid, window)), QRegion(QRect(10, 10, 10, 10)));
    laid[0].pixels.translate(5, 5);
    EXPECT_TRUE(frame.show(laid, window).empty());
    EXPECT_EQ(kept.window().pixelColor(12, 12).alpha(), 0);

    // Another number of slots, or another window, is composed whole.
    laid.pop_back();
    EXPECT_EQ(composed(frame.show(laid, window)), QRegion(window));
    EXPECT_EQ(composed(frame.show(laid, QRect(0, 0, 90, 80))), QRegion(QRect(0, 0, 90, 80)));

    const int composed = kept.composed;
    frame.redraw(QRegion(QRect(0, 0, 5, 5)));
    EXPECT_EQ(kept.composed, composed + 1);
}

TEST(OpaqueRegion, TakesThePixelsAtLeastHalfOpaqueInBands)
{
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 0, QColor(0, 0, 0, 128));
    image.setPixelColor(2, 0, QColor(0, 0, 0, 255));
    image.setPixelColor(1, 1, QColor(0, 0, 0, 200));
    image.setPixelColor(2, 1, QColor(0, 0, 0, 200));
    image.setPixelColor(4, 1, QColor(0, 0, 0, 127));
    image.setPixelColor(5, 3, QColor(0, 0, 0, 255));
    const QRegion region = opaqueRegion(image, QPoint(10, 20));
    EXPECT_EQ(region, QRegion(QRect(11, 20, 2, 2)) + QRect(15, 23, 1, 1));
    EXPECT_TRUE(opaqueRegion(QImage()).isEmpty());
}

// Turned, a region's pixels are those of the window whose centres come from a covered
// pixel, whatever the turn: found from the runs the rows cross, they are those found pixel
// by pixel, but for centres that fall on a pixel's very edge, where rounding may go either way.
TEST(CoveredPixels, TurnedTheyAreTheWindowPixelsWhoseCentresTheyCover)
{
    const auto onEdge = [](double at) { return std::abs(at - std::round(at)) < 1e-6; };
    // A ring with a block beside it: rows of one run, of two and of three.
    const QRegion covered = (QRegion(10, 20, 40, 30, QRegion::Ellipse) - QRegion(20, 28, 20, 14, QRegion::Ellipse))
        + QRect(56, 30, 6, 12);
    const CoveredPixels pixels(covered);
    const std::pair<const char*, QTransform> turns[] {
        { "moved between pixels", QTransform::fromTranslate(3.25, -7.3) },
        { "turned and halved", QTransform().rotate(30).scale(0.5, 0.5) },
        { "on its side", QTransform::fromTranslate(100, 40).rotate(90).scale(0.7, 0.6) },
        { "turned back and small", QTransform::fromTranslate(60, 90).rotate(-135).scale(0.4, 0.45) },
        { "sheared", QTransform(0.6, 0.2, -0.3, 0.5, 17.3, 4.1) },
        { "mirrored", QTransform::fromScale(-0.45, 0.55) },
        { "upside down", QTransform::fromTranslate(20, 20).rotate(180) },
    };
    for (const auto& [name, turn] : turns) {
        const QRegion found = pixels.turned(turn);
        const QTransform back = turn.inverted();
        const QRect reach = turn.mapRect(QRectF(covered.boundingRect())).toAlignedRect().adjusted(-2, -2, 2, 2);
        int shows = 0;
        int wrong = 0;
        for (int y = reach.top(); y <= reach.bottom(); ++y) {
            for (int x = reach.left(); x <= reach.right(); ++x) {
                const QPointF from = back.map(QPointF(x + 0.5, y + 0.5));
                if (onEdge(from.x()) || onEdge(from.y()))
                    continue;
                const bool under = covered.contains(QPoint(static_cast<int>(std::floor(from.x())), static_cast<int>(std::floor(from.y()))));
                shows += under ? 1 : 0;
                wrong += under != found.contains(QPoint(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(shows, 40) << name;
        EXPECT_EQ(wrong, 0) << name << ": " << wrong << " of " << shows;
        EXPECT_EQ(found.boundingRect() & reach, found.boundingRect()) << name;
    }
    EXPECT_TRUE(pixels.turned(QTransform::fromScale(0, 1)).isEmpty());
    EXPECT_TRUE(CoveredPixels(QRegion()).turned(QTransform()).isEmpty());
}

}
}
