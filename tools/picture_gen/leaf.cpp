// The leaves: a fresh green leaf with its veins, on a stalk; and a leaf with a curling
// stem, twig arms with leaf hands and little feet.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/leaf.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using leaf::middle;

constexpr art::Palette spring { .light = 0xFFDDF59A, .base = 0xFF8CCB3E, .shade = 0xFF4E8A22, .line = 0xFF1E3A0E };
constexpr art::Palette deep { .light = 0xFFB8E68A, .base = 0xFF5FB84A, .shade = 0xFF2E7A2A, .line = 0xFF143A14 };
constexpr art::Palette twig { .light = 0xFFC8B080, .base = 0xFF8A6A3A, .shade = 0xFF5A4220, .line = 0xFF2E2010 };
// See-through, with an alpha of 140 out of 255, so the leaf's shading still shows under the veins.
constexpr Argb vein = 0x8CE8F8B0;
constexpr double lineWidth = 7;

QPainterPath upTip()
{
    // Runs clockwise from the tip and back to it. Paired x values add up to 520, such as 430 and
    // 90 or 340 and 180; keep that sum when moving a point, or the leaf turns lopsided.
    QPainterPath path({ middle, 70 });
    path.cubicTo({ 340, 120 }, { 430, 220 }, { 430, 340 });
    path.cubicTo({ 430, 450 }, { 350, 520 }, { middle, 524 });
    path.cubicTo({ 170, 520 }, { 90, 450 }, { 90, 340 });
    path.cubicTo({ 90, 220 }, { 180, 120 }, { middle, 70 });
    path.closeSubpath();
    return path;
}

QPainterPath broad()
{
    // Paired x values add up to 520 here too. The tip sits 26 lower than in upTip and each side is
    // 6 narrower.
    QPainterPath path({ middle, 96 });
    path.cubicTo({ 330, 130 }, { 424, 220 }, { 424, 340 });
    path.cubicTo({ 424, 450 }, { 350, 520 }, { middle, 520 });
    path.cubicTo({ 170, 520 }, { 96, 450 }, { 96, 340 });
    path.cubicTo({ 96, 220 }, { 190, 130 }, { middle, 96 });
    path.closeSubpath();
    return path;
}

// The midrib above and below the face, and side veins fanning out to the edges.
void paintVeins(Canvas& canvas, const QPainterPath& shape)
{
    const CanvasSave saved(canvas);
    // The side veins are drawn too long on purpose. The one from y 180 ends 170 out at y 100,
    // where the leaf is still narrow, and the clip trims it to the edge.
    canvas.clipPath(shape);
    const QRectF box = shape.boundingRect();
    // Top and bottom come from the shape's own box, so the same code fits both leaves, though
    // their tips differ. The moveTo lifts the pen, leaving the stretch from y 250 to 430 empty.
    QPainterPath rib(QPointF(middle, box.top()));
    rib.lineTo(middle, 250);
    rib.moveTo(middle, 430);
    rib.lineTo(middle, box.bottom());
    art::strokeLine(canvas, rib, vein, 7);
    for (const double y : { 180.0, 440.0, 490.0 }) {
        for (const double side : { -1.0, 1.0 }) {
            const std::array<QPointF, 3> branch { { { middle, y }, { middle + side * 80, y - 30 }, { middle + side * 170, y - 80 } } };
            art::strokeLine(canvas, art::smoothOpen(branch), vein, 4);
        }
    }
}

void paintWhole(Canvas& canvas)
{
    // The stalk begins at y 500, above the leaf's lower end at 524, and is painted first so that
    // the leaf hides the joint.
    art::paintShape(canvas, art::capsule({ middle, 500 }, { 248, 574 }, 10, 8), twig, lineWidth);
    const QPainterPath shape = upTip();
    art::fillShaded(canvas, shape, spring);
    paintVeins(canvas, shape);
    art::strokeLine(canvas, shape, spring.line, lineWidth);
}

void paintBody(Canvas& canvas)
{
    const QPainterPath shape = broad();
    art::fillShaded(canvas, shape, deep);
    paintVeins(canvas, shape);
    art::strokeLine(canvas, shape, deep.line, lineWidth);
}

// A small leaf for a hand, pointing along `towards` from `at`.
void paintLeafHand(Canvas& canvas, QPointF at, QPointF towards)
{
    const QPointF along = towards - at;
    // `across` is `along` turned a quarter and scaled by 0.45, so the leaf keeps its proportions
    // at any length. From (72, 434) to (40, 466), `along` is (-32, 32) and `across` is (-14.4,
    // -14.4), which puts the two control points at (41.6, 435.6) and (70.4, 464.4).
    const QPointF across(-along.y() * 0.45, along.x() * 0.45);
    QPainterPath hand(at);
    hand.quadTo(at + along * 0.5 + across, towards);
    hand.quadTo(at + along * 0.5 - across, at);
    art::paintShape(canvas, hand, deep, lineWidth * 0.8);
}

void paintStem(Canvas& canvas)
{
    const std::array<QPointF, 4> curl { { { middle, 110 }, { 264, 60 }, { 290, 26 }, { 318, 36 } } };
    // The wide dark stroke goes first and the narrower one over it, leaving (20 - 12) / 2 = 4 of
    // line on either side. Swapped, the dark stroke would hide the colour.
    art::strokeLine(canvas, art::smoothOpen(curl), twig.line, 20);
    art::strokeLine(canvas, art::smoothOpen(curl), twig.base, 12);
}

void paintHandLeft(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 126, 380 }, { 72, 434 }, 11, 9), twig, lineWidth * 0.8);
    paintLeafHand(canvas, { 72, 434 }, { 40, 466 });
}

void paintWrist(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 394, 380 }, { 466, 448 }, 11, 9), twig, lineWidth * 0.8);
}

void paintHandRight(Canvas& canvas)
{
    // The right hand is a piece apart from its wrist. It starts at (462, 444), slightly inside the
    // wrist's end at (466, 448), so the two overlap.
    paintLeafHand(canvas, { 462, 444 }, { 498, 484 });
}

void paintFoot(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 222, 496 }, { 216, 550 }, 11, 10).united(art::oval({ 208, 558 }, 28, 14)),
        twig, lineWidth * 0.8);
}

}

PictureBook leafPictures()
{
    PictureBook book;
    addBody(book, leaf::whole, paintWhole);
    addBody(book, leaf::bare, paintBody);
    // Listed in the order of `leaf::pieces`, which the loop below pairs with these by index. That
    // array may not grow past six without a painter added here.
    const std::array<Painting, 6> painters { paintFoot,
        [](Canvas& c) {
            const CanvasSave saved(c);
            // Maps x to 2 * middle - x, a mirror about the middle line. The shift has to precede
            // the flip; after it, the shift would go the other way.
            c.translate(2 * middle, 0);
            c.scale(-1, 1);
            paintFoot(c);
        },
        paintHandLeft, paintWrist, paintStem, paintHandRight };
    for (std::size_t i = 0; i < leaf::pieces.size(); ++i)
        addPiece(book, leaf::pieces[i], painters[i]);
    return book;
}

}
