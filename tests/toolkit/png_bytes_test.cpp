/*
 * Encodes a small picture as PNG bytes and decodes it again, comparing every pixel, then feeds the
 * decoder input it has to turn down. It also checks that the round trip loads no Qt image plugin.
 */
#include "toolkit/png_bytes.h"

#include "tests/support/loaded_libraries.h"

#include <QImage>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A picture with every kind of pixel a face has: opaque, half see-through, clear.
QImage sample()
{
    QImage picture(5, 3, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, QColor(200, 40, 10));
    picture.setPixelColor(1, 1, QColor(20, 180, 240, 128));
    // At alpha 1 a premultiplied channel can hold only 0 or 1, so white is kept as 1 and becomes
    // 255 again as a straight colour.
    picture.setPixelColor(4, 2, QColor(255, 255, 255, 1));
    return picture;
}

TEST(PngBytes, APictureComesBackAsItWasWithoutAnyImagePlugin)
{
    // A library loaded earlier stays in the process, and the check at the end could not tell who
    // had loaded it.
    if (test::isLoaded(QStringLiteral("/imageformats/")))
        GTEST_SKIP() << "an earlier test of this run loaded the image plugins";
    const QImage picture = sample();
    const std::optional<QByteArray> bytes = pngBytes(picture);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\x89PNG\r\n\x1a\n"));
    const QImage back = pictureFromPng(*bytes);
    ASSERT_EQ(back.size(), picture.size());
    // The same straight colours, pixel for pixel (the PNG also says its colours are sRGB).
    const QImage expected = picture.convertToFormat(QImage::Format_RGBA8888);
    // The decoder may return another format than the sample's, so both sides are converted to one
    // before comparing.
    const QImage read = back.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(read.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    EXPECT_FALSE(test::isLoaded(QStringLiteral("/imageformats/")));
}

TEST(PngBytes, NothingIsNoPngAndNoPngIsNoPicture)
{
    EXPECT_FALSE(pngBytes(QImage()));
    EXPECT_TRUE(pictureFromPng(QByteArray("GIF89a, not a PNG")).isNull());
    EXPECT_TRUE(pictureFromPng(QByteArray()).isNull());
    const std::optional<QByteArray> bytes = pngBytes(sample());
    ASSERT_TRUE(bytes);
    // The first half still begins with a valid signature; a picture cut short has to come back
    // null, not as its upper rows.
    EXPECT_TRUE(pictureFromPng(bytes->left(bytes->size() / 2)).isNull());
}

}
}
