// The boo ghosts: an off-white ghost with a round head, stubby hands held out and a wavy
// hem. The painted ghost's body, hands and hem are separate pictures shaded as one, so
// they meet without a seam.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/boo.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using boo::middle;

constexpr art::Palette sheet { .light = 0xFFFFFFFF, .base = 0xFFF7F6FA, .shade = 0xFFC4C8E6, .line = 0xFF14141C };
constexpr art::Shading ghostly { .core = 0.6, .rim = 0.0, .sheen = 0.5, .depth = 0.13 };
constexpr double lineWidth = 8;
// Where the body gives way to the hem, which lies behind it.
constexpr double hemTop = 346;
constexpr double hemJoin = 378;

// The whole ghost: a round head, sides that flare toward the hem, and four round lobes.
const QPainterPath& ghostShape()
{
    static const QPainterPath shape = [] {
        QPainterPath path({ 84, 470 });
        path.cubicTo({ 96, 400 }, { 104, 350 }, { 104, 300 });
        path.cubicTo({ 104, 170 }, { 186, 88 }, { middle, 88 });
        path.cubicTo({ 374, 88 }, { 456, 170 }, { 456, 300 });
        path.cubicTo({ 456, 350 }, { 464, 400 }, { 476, 470 });
        constexpr std::array<double, 5> cusps { 476, 378, 280, 182, 84 };
        for (std::size_t i = 0; i + 1 < cusps.size(); ++i) {
            const double a = cusps[i];
            const double b = cusps[i + 1];
            const double depth = i % 2 == 0 ? 60 : 48;
            path.cubicTo({ a - 4, 470 + depth }, { b + 4, 470 + depth }, { b, 470 });
        }
        path.closeSubpath();
        return path;
    }();
    return shape;
}

void paintGhost(Canvas& canvas)
{
    art::paintShape(canvas, ghostShape(), sheet, lineWidth, ghostly);
}

// A stubby hand held out to the left from behind the body.
void paintHand(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 166, 300 }, { 64, 330 }, 30, 34), sheet, lineWidth, ghostly);
}

void paintBody(Canvas& canvas)
{
    paintGhost(canvas);
    art::fadeAlong(canvas, { 0, hemTop }, { 0, hemJoin });
}

// The family picture: the whole ghost with its hands, on the vector ghost's grid.
void paintFamily(Canvas& canvas)
{
    const double k = (boo::ghost.eyeRight.x() - boo::ghost.eyeLeft.x()) / (boo::painted.eyeRight.x() - boo::painted.eyeLeft.x());
    const CanvasSave saved(canvas);
    canvas.translate(boo::ghost.eyeLeft);
    canvas.scale(k);
    canvas.translate(-boo::painted.eyeLeft);
    paintBothSides(canvas, middle, paintHand);
    paintGhost(canvas);
}

}

PictureBook booPictures()
{
    PictureBook book;
    addBody(book, boo::ghost, paintFamily);
    addBody(book, boo::painted, paintBody);
    addPiece(book, boo::pieces[0], paintHand);
    addPiece(book, boo::pieces[1], twinOf(middle, paintHand));
    addPiece(book, boo::pieces[2], [](Canvas& c) {
        // Only the part below the body's lower edge shows; the top lies under the body.
        paintGhost(c);
        art::fadeAlong(c, { 0, hemTop - 12 }, { 0, hemTop - 24 });
    });
    return book;
}

}
