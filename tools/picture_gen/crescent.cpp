// The crescent moons: a pale yellow crescent lying on its back, with soft craters; the
// second wears a nightcap on its left horn and stands on little feet.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/crescent.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using crescent::middle;

constexpr art::Palette moon { .light = 0xFFFFFDE8, .base = 0xFFFFE68E, .shade = 0xFFE0B44A, .line = 0xFF4A3A14 };
constexpr art::Palette silver { .light = 0xFFFFFFFF, .base = 0xFFE8ECF6, .shade = 0xFFAEB8D0, .line = 0xFF2A3048 };
constexpr art::Palette cap { .light = 0xFFF08AA0, .base = 0xFFC8405E, .shade = 0xFF84203A, .line = 0xFF3A0E1A };
constexpr art::Palette pompom { .light = 0xFFFFFFFF, .base = 0xFFF6F2F4, .shade = 0xFFCEC4CA, .line = 0xFF3A0E1A };
constexpr double lineWidth = 7;

QPainterPath moonShape()
{
    // Cutting the second oval out of the first leaves the crescent. Its centre lies 160 above the
    // disc's (y 140 against 300, with y growing downwards), so the opening faces up and the horns
    // point upwards.
    return art::oval({ middle, 300 }, 224, 224).subtracted(art::oval({ 340, 140 }, 190, 190));
}

void paintMoon(Canvas& canvas, const art::Palette& palette)
{
    const QPainterPath shape = moonShape();
    // The order matters: fill, then craters, then outline. The clip ends with the inner block,
    // otherwise it would cut away the outer half of the outline's width.
    art::fillShaded(canvas, shape, palette);
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        // A crater is 0.8 as tall as it is wide, so an `r` of 22 gives 22 by 17.6. Its light and
        // base colours are both the moon's shade tone, which makes it darker than the ground round
        // it, and a line width of 0 leaves it without an outline.
        for (const auto& [x, y, r] : std::array<std::array<double, 3>, 4> { { { 110, 300, 22 }, { 150, 200, 14 },
                 { 420, 340, 16 }, { 470, 300, 10 } } })
            art::paintShape(canvas, art::oval({ x, y }, r, r * 0.8), { palette.shade, palette.shade, palette.base, 0 }, 0,
                art::flatShading);
    }
    art::strokeLine(canvas, shape, palette.line, lineWidth);
}

// A nightcap over the left horn's tip, drooping to the left with a pompom.
void paintHat(Canvas& canvas)
{
    QPainterPath shape({ 106, 172 });
    shape.cubicTo({ 104, 120 }, { 130, 64 }, { 176, 60 });
    shape.cubicTo({ 130, 60 }, { 84, 70 }, { 66, 96 });
    shape.cubicTo({ 120, 84 }, { 170, 96 }, { 200, 120 });
    shape.closeSubpath();
    art::paintShape(canvas, shape, cap, lineWidth);
    // The band follows the straight edge that closeSubpath drew from (200, 120) back to (106,
    // 172), so it must come after the cap to cover that edge.
    art::paintShape(canvas, art::capsule({ 104, 172 }, { 202, 120 }, 14, 14), pompom, lineWidth);
    art::paintShape(canvas, art::oval({ 64, 98 }, 20, 20), pompom, lineWidth);
}

void paintFoot(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 224, 504 }, { 220, 548 }, 14, 12).united(art::oval({ 212, 560 }, 30, 16)),
        silver, lineWidth * 0.8);
}

}

PictureBook crescentPictures()
{
    PictureBook book;
    addBody(book, crescent::whole, [](Canvas& c) { paintMoon(c, silver); });
    addBody(book, crescent::bare, [](Canvas& c) { paintMoon(c, moon); });
    // Painters are matched to `crescent::pieces` by position: foot, mirrored foot, cap. Reordering
    // that array without these lines would put a painting into another piece's bounds.
    addPiece(book, crescent::pieces[0], paintFoot);
    addPiece(book, crescent::pieces[1], twinOf(middle, paintFoot));
    addPiece(book, crescent::pieces[2], paintHat);
    return book;
}

}
