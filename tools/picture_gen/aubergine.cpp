// The aubergines: a glossy purple body, narrow at the top, under a green cap of drooping
// sepals and a curved stalk; one with small hands and feet.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/aubergine.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using aubergine::middle;

constexpr art::Palette skin { .light = 0xFFC89AE8, .base = 0xFF6E3B8C, .shade = 0xFF3A1A52, .line = 0xFF1E0A2E };
constexpr art::Palette calyx { .light = 0xFFA8E07A, .base = 0xFF4E9A3A, .shade = 0xFF2A5E1E, .line = 0xFF0E2A0A };
constexpr double lineWidth = 7;
constexpr art::Shading glossy { .core = 0.6, .rim = 0.3, .sheen = 0.8, .depth = 0.14 };

const QPainterPath& bodyShape()
{
    static const QPainterPath shape = [] {
        const std::array<QPointF, 12> outline { { { middle, 150 }, { 330, 168 }, { 372, 236 }, { 420, 326 }, { 442, 430 },
            { 402, 530 }, { middle, 582 }, { 118, 530 }, { 78, 430 }, { 100, 326 }, { 148, 236 }, { 190, 168 } } };
        return art::smoothClosed(outline);
    }();
    return shape;
}

void paintBody(Canvas& canvas)
{
    art::fillShaded(canvas, bodyShape(), skin, glossy);
    {
        // A long glint down the lit side.
        const CanvasSave saved(canvas);
        canvas.clipPath(bodyShape());
        const std::array<QPointF, 3> glint { { { 150, 300 }, { 124, 400 }, { 146, 488 } } };
        art::strokeLine(canvas, art::smoothOpen(glint), 0x99FFFFFF, 16);
    }
    art::strokeLine(canvas, bodyShape(), skin.line, lineWidth);
}

// Four sepals drooping from the top and a curved stalk.
void paintCap(Canvas& canvas)
{
    const QPointF root(middle, 176);
    art::paintShape(canvas, art::taperedTube(root, { 262, 110 }, { 278, 68 }, 16, 10), calyx, lineWidth);
    for (const double deg : { -130.0, -70.0, 70.0, 130.0 }) {
        const double a = deg * std::numbers::pi / 180;
        const QPointF along(std::sin(a), -std::cos(a));
        const QPointF across(-along.y(), along.x());
        const QPointF tip = root + along * 88;
        QPainterPath sepal(root - across * 26);
        sepal.quadTo(root + along * 44 - across * 30, tip);
        sepal.quadTo(root + along * 44 + across * 30, root + across * 26);
        sepal.closeSubpath();
        art::paintShape(canvas, sepal, calyx, lineWidth * 0.8);
    }
    art::paintShape(canvas, art::oval(root, 40, 24), calyx, lineWidth * 0.8);
}

void paintHand(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 120, 404 }, { 80, 450 }, 22, 26), skin, lineWidth, glossy);
}

void paintFoot(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 214, 562 }, { 212, 580 }, 16, 16).united(art::oval({ 206, 590 }, 30, 14)),
        calyx, lineWidth * 0.8);
}

}

PictureBook auberginePictures()
{
    PictureBook book;
    addBody(book, aubergine::whole, [](Canvas& c) {
        paintBody(c);
        paintCap(c);
    });
    addBody(book, aubergine::bare, paintBody);
    const std::array<Painting, 5> painters { paintFoot, twinOf(middle, paintFoot), paintHand,
        twinOf(middle, paintHand), paintCap };
    for (std::size_t i = 0; i < aubergine::pieces.size(); ++i)
        addPiece(book, aubergine::pieces[i], painters[i]);
    return book;
}

}
