/*
 * Checks the GIF writer and its colour quantiser by reading their results back. Raw RGBA frames go
 * through writeLoopingGif, and Qt's image reader decodes the file so that size, timing, looping
 * and colours can be compared. Two tests cover the module behind the writer: that it loads with
 * the first clip, and what happens when it cannot be found. The NeuQuant tests skip the file
 * format and look at the palette and the pixel indices directly.
 */
#include "toolkit/gif_encoder.h"
#include "toolkit/gif_writer.h"
#include "toolkit/neu_quant.h"

#include "tests/support/loaded_libraries.h"
#include "tests/support/log_capture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <vector>

namespace pemmo {
namespace {

// A frame of four flat quarters, whose colours shift with the frame number.
QByteArray quarters(int side, int shift)
{
    // Leaving the bytes uninitialized is fine because the loops set all four channels of every
    // pixel.
    QByteArray bytes(side * side * 4, Qt::Uninitialized);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            char* p = bytes.data() + (y * side + x) * 4;
            const bool right = x >= side / 2;
            const bool low = y >= side / 2;
            // The shift belongs to the left half only, as + binds tighter than ?:. Shifts of 0, 60
            // and 120 give red 20, 80 and 140 there, while the right half stays at 230.
            p[0] = static_cast<char>(right ? 230 : 20 + shift);
            p[1] = static_cast<char>(low ? 200 : 40);
            p[2] = static_cast<char>(right && low ? 250 : 10);
            p[3] = static_cast<char>(255);
        }
    }
    return bytes;
}

TEST(GifWriter, WritesALoopingGif89aThatReadsBackFrameByFrame)
{
    constexpr int side = 40;
    const std::vector<QByteArray> frames { quarters(side, 0), quarters(side, 60), quarters(side, 120) };
    const Result<QByteArray> gif = writeLoopingGif(frames, GifLook { .width = side, .height = side, .frameMs = 67 });
    ASSERT_TRUE(gif) << gif.failure().message;
    EXPECT_TRUE(gif->startsWith("GIF89a"));
    EXPECT_TRUE(gif->contains("NETSCAPE2.0"));

    QByteArray bytes = *gif;
    // The buffer works on bytes through a pointer and the reader on the buffer, so this order of
    // declaration lets each outlive its user.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), -1); // for ever
    for (int i = 0; i < 3; ++i) {
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << "frame " << i;
        EXPECT_EQ(image.size(), QSize(side, side));
        // GIF delays count in hundredths of a second. 67 ms is cut down to 6, which reads back as
        // 60; rounding to the nearest would give 70.
        EXPECT_EQ(reader.nextImageDelay(), 60) << "67 ms is written as 6 hundredths";
        // Flat colours survive the palette exactly enough.
        const QColor bottomRight = image.pixelColor(side - 3, side - 3);
        EXPECT_NEAR(bottomRight.red(), 230, 6);
        EXPECT_NEAR(bottomRight.blue(), 250, 6);
        // Red must be 20, 80 and 140 in turn, so a repeated or swapped frame would fail.
        EXPECT_NEAR(image.pixelColor(2, 2).red(), 20 + 60 * i, 6);
    }
}

TEST(GifWriter, RefusesFramesThatDoNotMatchTheSize)
{
    // A 4 by 4 frame takes 4 * 4 * 4 = 64 bytes, and this one has 10.
    const std::vector<QByteArray> frames { QByteArray(10, '\0') };
    EXPECT_FALSE(writeLoopingGif(frames, GifLook { .width = 4, .height = 4 }));
    EXPECT_FALSE(writeLoopingGif({}, GifLook { .width = 4, .height = 4 }));
    EXPECT_FALSE(writeLoopingGif(frames, GifLook { .width = 0, .height = 4 }));
}

TEST(GifWriter, TheEncodersLibraryLoadsAtTheFirstClip)
{
    // The first load can be seen only in a process that has not written a clip yet.
    if (test::isLoaded(QString::fromLatin1(gifModule)))
        GTEST_SKIP() << "an earlier test of this run loaded the module";
    EXPECT_FALSE(test::isLoaded(QStringLiteral("/libgif.so")));
    const std::vector<QByteArray> frames { quarters(8, 0) };
    EXPECT_TRUE(writeLoopingGif(frames, GifLook { .width = 8, .height = 8 }));
    EXPECT_TRUE(test::isLoaded(QString::fromLatin1(gifModule)));
    EXPECT_TRUE(test::isLoaded(QStringLiteral("/libgif.so")));
}

TEST(GifWriter, AMissingModuleWritesNoClipAndSaysWhy)
{
    // Must exist before the write, or the logged line would be missed.
    const test::LogCapture log;
    const std::vector<QByteArray> frames { quarters(8, 0) };
    const Result<QByteArray> gif = writeLoopingGif(frames, GifLook { .width = 8, .height = 8 }, QStringLiteral("pemmo-no-such-module.so"));
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.failure().message, "the GIF writer's module is not available");
    EXPECT_EQ(log.countStartingWith("Module pemmo-no-such-module.so is not available"), 1u);
}

TEST(NeuQuant, LearnsThePicturesColoursAndMapsEachPixelToTheNearest)
{
    // A gradient of greys with three strong colours: every colour should find a close entry.
    constexpr int side = 120;
    std::vector<std::uint8_t> rgba(side * side * 4);
    const std::array<std::array<std::uint8_t, 3>, 3> strong { { { 250, 20, 30 }, { 20, 200, 60 }, { 40, 60, 240 } } };
    for (int i = 0; i < side * side; ++i) {
        std::uint8_t* p = rgba.data() + i * 4;
        // i / side is the row, so each band is 30 rows high: row 29 is in band 0, row 30 in band
        // 1, and rows 90 to 119 form the grey band 3.
        const int band = (i / side) / 30;
        if (band < 3) {
            std::copy(strong[band].begin(), strong[band].end(), p);
        } else {
            // Runs from 0 in column 0 to 255 in column 119; column 60 gives 60 * 255 / 119 = 128.
            const auto grey = static_cast<std::uint8_t>((i % side) * 255 / (side - 1));
            p[0] = p[1] = p[2] = grey;
        }
        p[3] = 255;
    }
    // Sparser sampling learns from fewer pixels and may land a little further off.
    const std::array<std::pair<int, int>, 4> factors { { { 1, 24 }, { 10, 24 }, { 30, 40 }, { 99, 40 } } };
    for (const auto& [factor, bound] : factors) {
        const NeuQuant quant(rgba, factor);
        std::vector<std::uint8_t> indices(side * side);
        quant.map(rgba, indices);
        int worst = 0;
        for (int i = 0; i < side * side; ++i) {
            const PaletteColour& c = quant.palette()[indices[i]];
            const std::uint8_t* p = rgba.data() + i * 4;
            // The distance is the sum of the three channel differences, so a bound of 24 allows,
            // for example, 8 in each channel.
            worst = std::max(worst, std::abs(c.r - p[0]) + std::abs(c.g - p[1]) + std::abs(c.b - p[2]));
            // The search finds the nearest entry, as a plain scan would.
            int nearest = 1 << 30;
            for (const PaletteColour& e : quant.palette())
                nearest = std::min(nearest, std::abs(e.r - p[0]) + std::abs(e.g - p[1]) + std::abs(e.b - p[2]));
            // Compares distances rather than indices, because two entries may be equally near.
            ASSERT_EQ(std::abs(c.r - p[0]) + std::abs(c.g - p[1]) + std::abs(c.b - p[2]), nearest);
        }
        EXPECT_LE(worst, bound) << "sample factor " << factor;
    }
}

TEST(NeuQuant, IsTheSameForTheSamePictureAndCopesWithATinyOne)
{
    // Two pixels, fewer than the sample factor of 10, must still train a palette, and the same one
    // each time.
    const std::vector<std::uint8_t> tiny { 10, 20, 30, 255, 200, 100, 50, 255 };
    const NeuQuant a(tiny, 10);
    const NeuQuant b(tiny, 10);
    EXPECT_EQ(a.palette(), b.palette());
    const NeuQuant none({}, 10);
    // With no pixels to learn from there is still a full palette, whose entry 255 is white.
    EXPECT_EQ(none.palette()[255], (PaletteColour { 255, 255, 255 }));
}

}
}
