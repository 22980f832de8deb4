#include "toolkit/picture_frame.h"

#include "tests/support/composed_pictures.h"
#include "toolkit/opaque_region.h"

#include <QPainter>
#include <gtest/gtest.h>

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

}
}
