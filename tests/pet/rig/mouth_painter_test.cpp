#include "pet/rig/mouth_painter.h"

#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace pemmo {
namespace {

constexpr Argb white = 0xFFFFFFFF;
constexpr Argb red = 0xFFFF0000;
// Red moved 42 % toward opaque black: the inside of an open red mouth.
constexpr Argb darkRed = 0xFF940000;
constexpr Argb tongueDark = 0xFF9E3550;
constexpr Argb tongueLight = 0xFFE8607A;
constexpr Argb teeth = 0xFFF6F1E7;

// A 200 x 200 face of colour `face` with one mouth of size 100 centred at (100, 100).
QImage render(const MouthForm& form, Argb ink, Argb face = white, double size = 100)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(face);
    QPainter painter(&image);
    {
        Canvas canvas(painter);
        MouthPainter mouth;
        mouth.paint(canvas, QPointF(100, 100), form, ink, size);
    }
    painter.end();
    return image;
}

Argb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

// Colours drawn with anti-aliasing: equal within a step or two per component.
bool near(Argb a, Argb b, int tolerance = 3)
{
    return std::abs(alphaOf(a) - alphaOf(b)) <= tolerance && std::abs(redOf(a) - redOf(b)) <= tolerance
        && std::abs(greenOf(a) - greenOf(b)) <= tolerance && std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

int countOf(const QImage& image, Argb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += at(image, x, y) == colour;
    return n;
}

TEST(MouthPainterTest, NothingDrawnWithoutWidthOrWithBadNumbers)
{
    const MouthForm open { .halfWidth = 0.4, .curve = 0.3, .upper = 0.2, .lower = 0.2, .roundness = 1, .weight = 0.05,
        .teeth = 0.3, .tongue = 1.5 };
    MouthForm noWidth = open;
    noWidth.halfWidth = 0;
    MouthForm notANumber = open;
    notANumber.lower = std::nan("");
    struct Case {
        const char* name;
        MouthForm form;
        double size;
    };
    const Case cases[] = {
        { "no width", noWidth, 100 },
        { "negative width", { .halfWidth = -0.3, .weight = 0.1 }, 100 },
        { "size 0", open, 0 },
        { "size not a number", open, std::nan("") },
        { "field not a number", notANumber, 100 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(countOf(render(c.form, red, white, c.size), white), 200 * 200) << c.name;
}

TEST(MouthPainterTest, LineBelowTwoHundredthsOpeningAbove)
{
    // A 4-unit line along y = 100, or a lens rising 2 units above it.
    const MouthForm closed { .halfWidth = 0.4, .upper = 0.019, .roundness = 1, .weight = 0.04 };
    MouthForm open = closed;
    open.upper = 0.02;

    const QImage line = render(closed, red);
    EXPECT_EQ(at(line, 100, 99), red);
    EXPECT_EQ(at(line, 100, 100), red);
    EXPECT_EQ(at(line, 100, 97), white);
    // Round caps reach past the corners.
    EXPECT_NE(at(line, 140, 100), white);
    EXPECT_EQ(countOf(line, darkRed), 0);

    const QImage lens = render(open, red);
    EXPECT_EQ(at(lens, 100, 99), darkRed);
    // No outline stroke below the middle line, no caps.
    EXPECT_EQ(at(lens, 100, 100), white);
    EXPECT_EQ(at(lens, 141, 100), white);
    EXPECT_EQ(countOf(lens, red), 0);
}

// A light ink on a dark face opens onto a dark mouth with a tongue, outlined, not a grey
// bowl; the same mouth in a dark ink stays a plain opening.
TEST(MouthPainterTest, ALightInkOpensOntoADarkMouthWithATongue)
{
    // An 80 x 40 ellipse centred at (100, 100): top at y 80, bottom at y 120.
    const MouthForm open { .halfWidth = 0.4, .upper = 0.2, .lower = 0.2, .roundness = 1, .weight = 0.05 };
    constexpr Argb navy = 0xFF1A2230;
    constexpr Argb light = 0xFFF0F0F0;
    const QImage mouth = render(open, light, navy);
    const Argb inside = at(mouth, 100, 90);
    EXPECT_LT(MouthPainter::luminance(inside), 0.05) << std::hex << inside;
    EXPECT_GT(redOf(inside), blueOf(inside)) << std::hex << inside;
    // The tongue fills the lower 45 % of the opening; the outline rims it.
    EXPECT_EQ(at(mouth, 100, 115), tongueDark);
    EXPECT_EQ(at(mouth, 100, 80), light);
    EXPECT_EQ(countOf(render(open, red), tongueDark), 0);
}

TEST(MouthPainterTest, TeethOrTongueBringTheOutline)
{
    // An 80 x 40 ellipse centred at (100, 100): top at y 80, bottom at y 120.
    const MouthForm plain { .halfWidth = 0.4, .upper = 0.2, .lower = 0.2, .roundness = 1, .weight = 0.05 };
    struct Case {
        double teeth;
        double tongue;
        bool outlined;
        Argb atUpperInside; // (100, 88)
        Argb atMiddle; // (100, 100)
    };
    const Case cases[] = {
        { 0, 0, false, darkRed, darkRed },
        { 0.01, 0, true, darkRed, darkRed },
        { 0.3, 0, true, teeth, darkRed },
        { 0, 0.01, true, darkRed, darkRed },
        { 0, 1, true, tongueDark, tongueDark },
        { 0, 0.5, true, darkRed, tongueDark },
        { 0.3, 1, true, teeth, tongueDark },
    };
    for (const Case& c : cases) {
        MouthForm form = plain;
        form.teeth = c.teeth;
        form.tongue = c.tongue;
        const QImage image = render(form, red);
        EXPECT_EQ(countOf(image, red) > 0, c.outlined) << c.teeth << " " << c.tongue;
        EXPECT_EQ(at(image, 100, 88), c.atUpperInside) << c.teeth << " " << c.tongue;
        EXPECT_EQ(at(image, 100, 100), c.atMiddle) << c.teeth << " " << c.tongue;
        // Outside the lips nothing shows: the teeth band and tongue are clipped.
        EXPECT_EQ(at(image, 100, 70), white) << c.teeth << " " << c.tongue;
        for (const QPoint corner : { QPoint(62, 82), QPoint(138, 82), QPoint(62, 118) })
            EXPECT_EQ(at(image, corner.x(), corner.y()), white) << c.teeth << " " << c.tongue;
    }
}

TEST(MouthPainterTest, TongueHangsBelowTheLowerLip)
{
    // Opening from y 90 to y 130 (height 40); the tongue is 22.4 units wide on each side.
    const MouthForm base { .halfWidth = 0.4, .upper = 0.1, .lower = 0.3, .roundness = 0.6, .weight = 0.06 };
    struct Case {
        double tongue;
        Argb belowLip; // (110, 140)
        Argb atGroove; // (100, 155)
    };
    const Case cases[] = {
        { 1.0, white, white },
        { 1.5, tongueLight, white }, // 20 units out: too short for a groove
        { 2.5, tongueLight, tongueDark }, // 60 units out: groove from y 140.8 to 166.5
    };
    for (const Case& c : cases) {
        MouthForm form = base;
        form.tongue = c.tongue;
        const QImage image = render(form, red);
        EXPECT_TRUE(near(at(image, 110, 140), c.belowLip)) << c.tongue << " " << std::hex << at(image, 110, 140);
        EXPECT_TRUE(near(at(image, 100, 155), c.atGroove)) << c.tongue << " " << std::hex << at(image, 100, 155);
        // A hanging tongue leaves the inside of the mouth beside it dark.
        EXPECT_EQ(at(image, 68, 104), c.tongue == 1.0 ? tongueDark : darkRed) << c.tongue;
    }
    // The hanging tongue's shade runs from dark at its top to light at the lower lip.
    MouthForm out = base;
    out.tongue = 2.5;
    const QImage image = render(out, red);
    EXPECT_GT(redOf(at(image, 110, 126)), redOf(at(image, 110, 104)));
    EXPECT_TRUE(near(at(image, 110, 104), tongueDark, 20));
}

TEST(MouthPainterTest, TongueShorterThanHalfItsWidthIsNotDrawn)
{
    // Opening from y 98 to 106 (height 8), tongue 22.4 wide on each side, starting at 99.76.
    const MouthForm base { .halfWidth = 0.4, .upper = 0.02, .lower = 0.06, .roundness = 0.6, .weight = 0.02 };
    struct Case {
        double tongue;
        bool drawn;
    };
    // 1.5: 10.24 from top to tip, not more than 11.2; 1.8: 12.64.
    const Case cases[] = { { 1.5, false }, { 1.8, true } };
    for (const Case& c : cases) {
        MouthForm form = base;
        form.tongue = c.tongue;
        const QImage image = render(form, red);
        EXPECT_EQ(at(image, 100, 109) != white, c.drawn) << c.tongue;
    }
}

TEST(MouthPainterTest, ReadableOn)
{
    struct Case {
        Argb colour;
        Argb background;
        double minLuminance;
        double minChannel;
        bool readable;
    };
    const Case cases[] = {
        { 0xFF102030, 0x40102030, 0.06, 0.25, false }, // alpha plays no part
        { 0xFF000000, 0xFFFFFFFF, 0.06, 0.25, true },
        { 0xFF808080, 0xFF8A8A8A, 0.06, 0.25, false },
        // Nearly the same luminance, but red stands out by its channel.
        { 0xFFFF0000, 0xFF7F7F7F, 0.06, 0.25, true },
        // A quarter of full on every channel, luminance apart by .05.
        { 0xFF404040, 0xFF000000, 0.06, 0.25, true },
        { 0xFF3F3F3F, 0xFF000000, 0.06, 0.25, false },
        { 0xFF404040, 0xFF000000, 0.16, 0.3, false },
        { 0xFF404040, 0xFF000000, 0.05, 0.3, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MouthPainter::readableOn(c.colour, c.background, c.minLuminance, c.minChannel), c.readable)
            << std::hex << c.colour << " on " << c.background;
    EXPECT_NEAR(MouthPainter::luminance(0xFFFFFFFF), 1.0, 1e-12);
    EXPECT_NEAR(MouthPainter::luminance(0xFFFF0000), 0.2126, 1e-12);
}

TEST(MouthPainterTest, InkForIsWhatTheLineShows)
{
    struct Case {
        const char* name;
        Argb rim, line, face;
        Argb ink;
    };
    const Case cases[] = {
        { "rim readable", 0xFF3A2A20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF3A2A20 },
        { "translucent rim skipped", 0x7F000000, 0xFF203040, 0xFFFFFFFF, 0xFF203040 },
        { "half-opaque rim kept as it is", 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000 },
        { "rim like the face, line readable", 0xFFF4E0C0, 0xFF202020, 0xFFF4E0C0, 0xFF202020 },
        { "translucent rim never used", 0x40000000, 0xFFFEFEFE, 0xFFFFFFFF, 0xFF101010 },
        { "neither readable on white", 0xFFFFFFFF, 0xFFFAFAFA, 0xFFFFFFFF, 0xFF101010 },
        { "neither readable on black", 0xFF000000, 0xFF050505, 0xFF000000, 0xFFF0F0F0 },
        // Lighter than a third of the way to white, yet the dark ink stands out 3:1.
        { "mid grey takes the dark ink", 0xFF808080, 0xFF808080, 0xFF808080, 0xFF101010 },
        { "light grey takes the dark ink", 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFF101010 },
        // Marks must stand out 3:1: a rim and a line that differ from the face, but by less,
        // give way to an ink.
        { "under 3:1 on white", 0xFFC0C0C0, 0xFFA8A8A8, 0xFFFFFFFF, 0xFF101010 },
        { "under 3:1 on dark blue", 0xFF3A5A9A, 0xFF203060, 0xFF1A2A6A, 0xFFF0F0F0 },
        { "line at 3:1 after a faint rim", 0xFFD0D0D0, 0xFF707070, 0xFFFFFFFF, 0xFF707070 },
    };
    const MouthForm line { .halfWidth = 0.4, .roundness = 0.5, .weight = 0.08 };
    for (const Case& c : cases) {
        const Argb ink = MouthPainter::inkFor(c.rim, c.line, c.face);
        EXPECT_EQ(ink, c.ink) << c.name;
        // The middle of the stroke shows the ink laid over the face.
        const QImage image = render(line, ink, c.face);
        const double a = alphaOf(ink) / 255.0;
        const auto over = [a](int inkPart, int facePart) { return static_cast<int>(std::lround(inkPart * a + facePart * (1 - a))); };
        const Argb shown = argbOf(255, over(redOf(ink), redOf(c.face)), over(greenOf(ink), greenOf(c.face)),
            over(blueOf(ink), blueOf(c.face)));
        EXPECT_TRUE(near(at(image, 100, 100), shown, 1)) << c.name << " " << std::hex << at(image, 100, 100);
    }
}

}
}
