/*
 * Checks the conversion between ARGB and HSL: exact return trips, known values, hue turns and
 * input out of range.
 */
#include "toolkit/hsl_color.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

TEST(HslColor, RoundTripKeepsEveryChannel)
{
    // The return trip must be exact, and 0x00123456 must keep its colour although its alpha is 0.
    const Argb colours[] = { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699, 0x80FF8000,
        0x00123456, 0xFF7F7F7F, 0xFFF6F1E7, 0xFF2E2A33, 0xC0FF9CC2 };
    for (const Argb c : colours)
        EXPECT_EQ(argbFromHsl(hslFromArgb(c)), c) << std::hex << c;
}

TEST(HslColor, ReadsHueSaturationLightness)
{
    struct Case {
        Argb colour;
        double hue, saturation, lightness;
    };
    // For 0xFF804040 the channels span 64 to 128: lightness is (128 + 64) / 2 / 255 = 96 / 255 and
    // saturation (128 - 64) / (128 + 64) = 1/3.
    const Case cases[] = {
        { 0xFF808080, 0, 0, 128 / 255.0 }, // greys have hue 0, not "undefined"
        { 0xFFFFFFFF, 0, 0, 1 },
        { 0xFFFF0000, 0, 1, 0.5 },
        { 0xFF00FF00, 120, 1, 0.5 },
        { 0xFF0000FF, 240, 1, 0.5 },
        { 0xFFFF00FF, 300, 1, 0.5 },
        { 0xFF804040, 0, 1.0 / 3.0, 96 / 255.0 },
    };
    for (const Case& c : cases) {
        const Hsl hsl = hslFromArgb(c.colour);
        EXPECT_NEAR(hsl.hue, c.hue, 1e-9) << std::hex << c.colour;
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-3) << std::hex << c.colour;
        EXPECT_NEAR(hsl.lightness, c.lightness, 1e-9) << std::hex << c.colour;
    }
}

TEST(HslColor, TurnsWrapAndBadInputStaysValid)
{
    // 240 + 200 = 440 wraps to 80, and 0 - 30 wraps to 330.
    EXPECT_DOUBLE_EQ(hslFromArgb(0xFF0000FF).turned(200).hue, 80);
    EXPECT_DOUBLE_EQ(hslFromArgb(0xFFFF0000).turned(-30).hue, 330);
    EXPECT_EQ(argbFromHsl(hslFromArgb(0xFFFF0000).turned(120)), 0xFF00FF00u);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(argbFromHsl(Hsl { nan, nan, nan, nan }), 0x00000000u);
    // Alpha 2 and saturation 5 are clamped to 1 and hue 720 wraps to 0, which gives opaque red.
    EXPECT_EQ(argbFromHsl(Hsl { 2.0, 720.0, 5.0, 0.5 }), 0xFFFF0000u);
    EXPECT_EQ(argbFromHsl(Hsl { 1.0, 0.0, 0.0, -1.0 }), 0xFF000000u);
}

}
}
