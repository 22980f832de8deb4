/*
 * Checks how an opaque shape becomes a centre offset and a ring of radii, first from raw RGBA
 * bytes and then from a painter drawn at a given size. Offsets count from the middle of the
 * drawing with y pointing down. Radii are indexed by angle from the right, so 24, 48 and 72 are
 * down, left and up, and 96 rays make the full turn.
 */
#include "pet/desk/motion/outline.h"

#include "toolkit/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace pemmo {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A w x h RGBA image whose first `opaque` pixels (in row order) are opaque.
std::vector<std::uint8_t> firstOpaque(int w, int h, int opaque)
{
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4, 0);
    for (int i = 0; i < opaque; ++i)
        bytes[std::size_t(i) * 4 + 3] = 255;
    return bytes;
}

TEST(Outline, NeedsTwoPercentOpaquePixels)
{
    struct Case {
        int opaque;
        bool found;
    };
    // Two percent of 100 x 100 pixels is 200, so 199 and 200 pin the threshold from both sides.
    const Case cases[] = { { 0, false }, { 190, false }, { 199, false }, { 200, true }, { 10000, true } };
    for (const Case& c : cases) {
        const auto bytes = firstOpaque(100, 100, c.opaque);
        EXPECT_EQ(Outline::fromRgba(bytes, 100, 100, 100.0).has_value(), c.found) << c.opaque;
    }
}

TEST(Outline, AlphaDecidesInsideAtHalf)
{
    auto bytes = firstOpaque(10, 10, 0);
    // Alpha 128 and 127 sit on either side of the cut. The ten pixels of row 0 are a tenth of the
    // image, well over the two percent needed.
    for (int i = 0; i < 10; ++i) {
        bytes[std::size_t(i) * 4 + 3] = 128;
        bytes[std::size_t(10 + i) * 4 + 3] = 127;
    }
    const auto outline = Outline::fromRgba(bytes, 10, 10, 10.0);
    ASSERT_TRUE(outline);
    // Only the top row is inside: every ray ends within one row of the centre.
    EXPECT_NEAR(outline->dy(), 0.5 - 5.0, 1e-12);
    EXPECT_LE(outline->radii()[24], 1.0);
}

TEST(Outline, RejectsMalformedInput)
{
    // A 20 x 20 image needs 1600 bytes. The last check passes these same bytes with valid numbers,
    // so the failures above it come from the one argument changed.
    const auto bytes = firstOpaque(20, 20, 400);
    EXPECT_FALSE(Outline::fromRgba(std::span(bytes).first(100), 20, 20, 20.0));
    EXPECT_FALSE(Outline::fromRgba(bytes, 0, 20, 20.0));
    EXPECT_FALSE(Outline::fromRgba(bytes, 20, -1, 20.0));
    EXPECT_FALSE(Outline::fromRgba(bytes, 20, 20, nan));
    EXPECT_FALSE(Outline::fromRgba(bytes, 20, 20, 0.0));
    EXPECT_TRUE(Outline::fromRgba(bytes, 20, 20, 20.0));
}

TEST(Outline, BlankOrBadDrawingsHaveNone)
{
    EXPECT_FALSE(Outline::measure([](Canvas&, QSizeF) {}, 80.0));
    // This disc is measurable at a sensible size, so the failures below come from the size alone.
    const auto disc = [](Canvas& canvas, QSizeF size) {
        canvas.drawCircle({ size.width() / 2, size.height() / 2 }, size.width() / 3, Paint::fill(0xFF336699));
    };
    EXPECT_FALSE(Outline::measure(disc, nan));
    EXPECT_FALSE(Outline::measure(disc, -4.0));
    EXPECT_FALSE(Outline::measure({}, 80.0));
}

TEST(Outline, MeasuresADiscWithinAPixel)
{
    struct Case {
        double size;
        double radius;
        double cx;
        double cy;
    };
    const Case cases[] = {
        { 100.0, 30.0, 50.0, 50.0 },
        { 100.0, 20.0, 65.0, 35.0 },
        { 75.0, 30.0, 37.5, 37.5 },
        { 8.0, 3.0, 4.0, 4.0 }, // measured at 16 pixels
        { 900.0, 300.0, 450.0, 500.0 }, // measured at 512 pixels
    };
    // The centre is a pixel's middle and a ray stops half a step past the edge, so a
    // radius may be off by a pixel and a half.
    for (const Case& c : cases) {
        const auto outline = Outline::measure(
            [&c](Canvas& canvas, QSizeF) { canvas.drawCircle({ c.cx, c.cy }, c.radius, Paint::fill(0xFF000000)); }, c.size);
        ASSERT_TRUE(outline) << c.size;
        // The side of one measured pixel in drawing units: 8 / 16 = 0.5 for the smallest case and
        // 900 / 512, about 1.76, for the largest.
        const double pixel = c.size / std::clamp(std::ceil(c.size), 16.0, 512.0);
        EXPECT_NEAR(outline->dx(), c.cx - c.size / 2, pixel) << c.size;
        EXPECT_NEAR(outline->dy(), c.cy - c.size / 2, pixel) << c.size;
        for (const double r : outline->radii())
            EXPECT_NEAR(r, c.radius, 1.6 * pixel) << c.size;
    }
}

TEST(Outline, TiesOnTheDeepestRidgeGoToTheLastPixelInReadingOrder)
{
    const auto outline = Outline::measure(
        [](Canvas& canvas, QSizeF) { canvas.drawRect(QRectF(10, 40, 80, 20), Paint::fill(0xFF000000)); }, 100.0);
    ASSERT_TRUE(outline);
    // The deepest pixels lie 10 from the edge, and the last of them is column 80, row 50. Its
    // middle (80.5, 50.5) less the drawing's middle (50, 50) gives these offsets.
    EXPECT_NEAR(outline->dx(), 30.5, 1e-9);
    EXPECT_NEAR(outline->dy(), 0.5, 1e-9);
    EXPECT_NEAR(outline->radii()[0], 9.5, 1e-9);
    // The point 70.5 to the left is x = 10, still in the rectangle's first column, so this ray
    // ends half a pixel later, at 71.
    EXPECT_NEAR(outline->radii()[48], 71.0, 1e-9);
}

TEST(Outline, RadiusBetweenRays)
{
    // A wide oval gives rays of different lengths.
    const auto outline = Outline::measure(
        [](Canvas& canvas, QSizeF) { canvas.drawOval(QRectF(10, 35, 80, 30), Paint::fill(0xFF000000)); }, 100.0);
    ASSERT_TRUE(outline);
    const auto& radii = outline->radii();
    EXPECT_GT(radii[0], 2.0 * radii[24]);
    EXPECT_EQ(outline->at(1.0, 0.0), radii[0]);
    EXPECT_EQ(outline->at(0.0, 5.0), radii[24]);
    // Rays are pi / 48 apart, so this angle lies midway between ray 95 and ray 0 and tests
    // blending across the wrap.
    const double half = -std::numbers::pi / 96.0;
    EXPECT_NEAR(outline->at(std::cos(half), std::sin(half)), (radii[95] + radii[0]) / 2.0, 1e-9);
    // Just past the half turn the angle jumps to nearly -pi, which still has to land on ray 48.
    EXPECT_NEAR(outline->at(-1.0, -1e-12), radii[48], 1e-6);
    EXPECT_NEAR(outline->at(0.0, -1.0), radii[72], 1e-12);
    EXPECT_EQ(outline->at(nan, 1.0), radii[0]);
    EXPECT_EQ(outline->at(0.0, 0.0), radii[0]);
}

}
}
