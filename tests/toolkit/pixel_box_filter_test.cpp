#include "toolkit/pixel_box_filter.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace pemmo {
namespace {

QImage clear(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A line a pixel wide spreads over the box's width, keeping all its ink; a flat colour and
// what lies outside the area stay as they were.
TEST(PixelBoxFilter, SpreadsALineOverTheBoxAndKeepsFlatColour)
{
    struct Case {
        double width;
        // The line's share in the pixels from its own outward.
        std::array<double, 3> shares;
    };
    for (const Case& c : { Case { 3, { 1.0 / 3, 1.0 / 3, 0 } }, Case { 2, { 0.5, 0.25, 0 } }, Case { 4, { 0.25, 0.25, 0.125 } } }) {
        QImage image = clear(21, 9);
        for (int y = 0; y < 9; ++y)
            image.setPixel(10, y, qRgba(200, 100, 0, 255));
        PixelBoxFilter().apply(image, QRect(0, 1, 21, 7), c.width);
        for (int k = 0; k < 3; ++k) {
            for (const int x : { 10 - k, 10 + k }) {
                // Premultiplied, as the picture keeps it.
                const QRgb pixel = image.pixel(x, 4);
                const double share = c.shares[static_cast<std::size_t>(k)];
                EXPECT_NEAR(qAlpha(pixel), 255 * share, 1.5) << c.width << " at " << x;
                EXPECT_NEAR(qRed(pixel), 200 * share, 1.5) << c.width << " at " << x;
            }
        }
        // Rows outside the area are left alone.
        EXPECT_EQ(image.pixel(10, 0), qRgba(200, 100, 0, 255)) << c.width;
        EXPECT_EQ(image.pixel(10, 8), qRgba(200, 100, 0, 255)) << c.width;
        EXPECT_EQ(qAlpha(image.pixel(11, 8)), 0) << c.width;
    }
    QImage flat(9, 9, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgba(40, 80, 120, 255));
    const QImage before = flat.copy();
    PixelBoxFilter().apply(flat, QRect(2, 2, 5, 5), 2.7);
    EXPECT_EQ(flat.pixel(4, 4), before.pixel(4, 4));
}

// A box of a pixel or less, a width that is not a number and a picture of another format
// leave the picture as it was.
TEST(PixelBoxFilter, LeavesThePictureWhereItCannotAverage)
{
    QImage image = clear(7, 7);
    image.setPixel(3, 3, qRgba(255, 255, 255, 255));
    const QImage before = image.copy();
    PixelBoxFilter filter;
    for (const double width : { 1.0, 0.5, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        filter.apply(image, image.rect(), width);
        EXPECT_EQ(image, before) << width;
    }
    QImage rgb = before.convertToFormat(QImage::Format_RGB32);
    const QImage rgbBefore = rgb.copy();
    filter.apply(rgb, rgb.rect(), 3);
    EXPECT_EQ(rgb, rgbBefore);
}

}
}
