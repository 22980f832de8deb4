// The twinkle stars: a plump five-pointed star, golden with sparkles, or pale and sleepy
// in a nightcap; the picture of the star drawn by vectors stands on two stubby legs.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/twinkle.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

constexpr art::Palette gold { .light = 0xFFFFF59A, .base = 0xFFFFDD33, .shade = 0xFFF0A81A, .line = 0xFF3A2204 };
constexpr art::Palette richGold { .light = 0xFFFFF2B0, .base = 0xFFFFC928, .shade = 0xFFE08612, .line = 0xFF4A2A06 };
constexpr art::Palette lemon { .light = 0xFFFFFCE0, .base = 0xFFFFF0A0, .shade = 0xFFE2C56A, .line = 0xFF4A3A1E };
constexpr art::Palette nightcap { .light = 0xFF8FA6F0, .base = 0xFF4A64C8, .shade = 0xFF2A3C8C, .line = 0xFF1C2450 };
constexpr art::Palette pompom { .light = 0xFFFFFFFF, .base = 0xFFF4F2FA, .shade = 0xFFC8C4DC, .line = 0xFF1C2450 };
constexpr double lineWidth = 8;
constexpr QPointF centre { 272, 262 };

QPainterPath starShape()
{
    return art::roundStar(centre, 234, 138, 0.3);
}

void paintStar(Canvas& canvas, const art::Palette& palette)
{
    art::paintShape(canvas, starShape(), palette, lineWidth);
}

// Stubby legs under the star's lower middle.
void paintLegs(Canvas& canvas)
{
    for (const double x : { 226.0, 318.0 }) {
        const QPainterPath leg = art::capsule({ x, 380 }, { x, 440 }, 20, 24);
        art::paintShape(canvas, leg, gold, lineWidth);
    }
}

void paintFamily(Canvas& canvas)
{
    paintLegs(canvas);
    paintStar(canvas, gold);
}

void paintPainted(Canvas& canvas)
{
    paintStar(canvas, richGold);
    constexpr std::array<std::array<double, 3>, 4> sparkles { {
        { 372, 150, 16 },
        { 150, 330, 12 },
        { 400, 356, 10 },
        { 232, 120, 9 },
    } };
    for (const auto& s : sparkles)
        art::paintSparkle(canvas, { s[0], s[1] }, s[2], 0xE6FFFFFF);
}

// A nightcap over the top point, its tip drooping to the right with a pompom.
void paintNightcap(Canvas& canvas)
{
    const std::array<QPointF, 6> cap { { { 206, 128 }, { 236, 56 }, { 300, 30 }, { 392, 70 }, { 380, 104 }, { 336, 130 } } };
    const QPainterPath shape = art::smoothClosed(cap, 0.8);
    art::paintShape(canvas, shape, nightcap, lineWidth);
    const QPainterPath brim = art::capsule({ 200, 134 }, { 342, 134 }, 16, 16);
    art::paintShape(canvas, brim, pompom, lineWidth);
    art::paintShape(canvas, art::oval({ 398, 92 }, 24, 24), pompom, lineWidth);
}

void paintSleepy(Canvas& canvas)
{
    paintStar(canvas, lemon);
}

}

PictureBook twinklePictures()
{
    PictureBook book;
    addBody(book, twinkle::star, paintFamily);
    addBody(book, twinkle::painted, paintPainted);
    addBody(book, twinkle::sleepy, paintSleepy);
    addPiece(book, twinkle::sleepyPieces[0], paintNightcap);
    return book;
}

}
