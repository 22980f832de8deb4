// The aubergines: a glossy purple body under a green cap of sepals and a curved stalk: a
// long one, narrow at the top, with a small drooping cap; and a round one under a wide cap
// that spreads over its shoulders, with small hands and feet. The skin is keylined in
// lilac, to show on a dark desktop.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/aubergine.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace pemmo {

namespace {

using aubergine::middle;

constexpr art::Palette skin { .light = 0xFFC89AE8, .base = 0xFF6E3B8C, .shade = 0xFF3A1A52, .line = 0xFF1E0A2E };
constexpr art::Palette calyx { .light = 0xFFA8E07A, .base = 0xFF4E9A3A, .shade = 0xFF2A5E1E, .line = 0xFF0E2A0A };
// A light lilac rim outside the line: the dark skin alone would not show on a dark desktop.
constexpr Argb keyline = 0xFF9A70BC;
constexpr double lineWidth = 7;
constexpr double keylineWidth = lineWidth / 2 + 5;
constexpr art::Shading glossy { .core = 0.6, .rim = 0.3, .sheen = 0.8, .depth = 0.14 };

const QPainterPath& longShape()
{
    static const QPainterPath shape = [] {
        const std::array<QPointF, 12> outline { { { middle, 150 }, { 330, 168 }, { 372, 236 }, { 420, 326 }, { 442, 430 },
            { 402, 530 }, { middle, 582 }, { 118, 530 }, { 78, 430 }, { 100, 326 }, { 148, 236 }, { 190, 168 } } };
        return art::smoothClosed(outline);
    }();
    return shape;
}

const QPainterPath& roundShape()
{
    static const QPainterPath shape = art::oval({ middle, 378 }, 190, 204);
    return shape;
}

void paintBody(Canvas& canvas, const QPainterPath& shape)
{
    art::inkBehind(canvas, shape, keyline, keylineWidth);
    art::fillShaded(canvas, shape, skin, glossy);
    {
        // A long glint down the lit side.
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        const std::array<QPointF, 3> glint { { { 150, 300 }, { 124, 400 }, { 146, 488 } } };
        art::strokeLine(canvas, art::smoothOpen(glint), 0x99FFFFFF, 16);
    }
    art::strokeLine(canvas, shape, skin.line, lineWidth);
}

// A cap: sepals `reach` long at the given angles (degrees from straight up), round a
// boss, and a curved stalk.
struct Cap {
    QPointF root;
    std::span<const double> anglesDeg;
    double reach = 0.0;
    double halfWidth = 0.0;
};

constexpr std::array<double, 4> drooping { -130.0, -70.0, 70.0, 130.0 };
constexpr std::array<double, 6> spreading { -118.0, -88.0, -58.0, 58.0, 88.0, 118.0 };
const Cap smallCap { { middle, 176 }, drooping, 88, 26 };
const Cap wideCap { { middle, 186 }, spreading, 132, 30 };

void paintCap(Canvas& canvas, const Cap& cap)
{
    const QPointF root = cap.root;
    art::paintShape(canvas, art::taperedTube(root, root + QPointF(2, -66), root + QPointF(18, -108), 16, 10), calyx,
        lineWidth);
    for (const double deg : cap.anglesDeg) {
        const double a = deg * std::numbers::pi / 180;
        const QPointF along(std::sin(a), -std::cos(a));
        const QPointF across(-along.y(), along.x());
        const QPointF tip = root + along * cap.reach;
        QPainterPath sepal(root - across * cap.halfWidth);
        sepal.quadTo(root + along * cap.reach / 2 - across * (cap.halfWidth + 4), tip);
        sepal.quadTo(root + along * cap.reach / 2 + across * (cap.halfWidth + 4), root + across * cap.halfWidth);
        sepal.closeSubpath();
        art::paintShape(canvas, sepal, calyx, lineWidth * 0.8);
    }
    art::paintShape(canvas, art::oval(root, 40, 24), calyx, lineWidth * 0.8);
}

void paintHand(Canvas& canvas)
{
    const QPainterPath hand = art::capsule({ 104, 404 }, { 48, 446 }, 22, 26);
    art::inkBehind(canvas, hand, keyline, keylineWidth);
    art::paintShape(canvas, hand, skin, lineWidth, glossy);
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
        paintBody(c, longShape());
        paintCap(c, smallCap);
    });
    addBody(book, aubergine::bare, [](Canvas& c) { paintBody(c, roundShape()); });
    const std::array<Painting, 5> painters { paintFoot, twinOf(middle, paintFoot), paintHand,
        twinOf(middle, paintHand), [](Canvas& c) { paintCap(c, wideCap); } };
    for (std::size_t i = 0; i < aubergine::pieces.size(); ++i)
        addPiece(book, aubergine::pieces[i], painters[i]);
    return book;
}

}
