// The chicks: a round yellow body with a tuft, stubby wings and orange feet. The one-picture
// chick is fluffier, with a downy edge; the flapper is golden, with a taller tuft.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/chick.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace pemmo {

namespace {

constexpr double middle = chick::side / 2.0;
constexpr double lineWidth = 6.0;

struct Look {
    art::Palette down;
    art::Palette wing;
};

constexpr Look yellow { { 0xFFFFEC8C, 0xFFFFD54F, 0xFFF2B431, 0xFFB47B22 }, { 0xFFFFE070, 0xFFFFD54F, 0xFFEFAE2C, 0xFFB47B22 } };
constexpr Look golden { { 0xFFFFE27A, 0xFFFFC233, 0xFFE8951E, 0xFFA4661A }, { 0xFFFFD45A, 0xFFFFC233, 0xFFE08A1A, 0xFFA4661A } };
constexpr art::Palette foot { .light = 0xFFFFB870, .base = 0xFFF39A3B, .shade = 0xFFD9782A, .line = 0xFFB4602A };
constexpr Argb belly = 0x8CFFF6C8;
constexpr Argb feather = 0x99B47B22;

QPainterPath bodyShape()
{
    return art::oval({ middle, 280 }, 170, 165);
}

// The body's outline in small downy scallops.
QPainterPath fluffyShape()
{
    constexpr int count = 36;
    std::array<QPointF, count> points {};
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double r = i % 2 == 0 ? 1.02 : 0.995;
        points[static_cast<std::size_t>(i)] = QPointF(middle + std::sin(a) * 170 * r, 280 - std::cos(a) * 165 * r);
    }
    return art::smoothClosed(points);
}

void paintBody(Canvas& canvas, const Look& look, const QPainterPath& shape)
{
    art::fillShaded(canvas, shape, look.down);
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        art::softSpot(canvas, QRectF(146, 272, 220, 160), belly, 20);
    }
    art::strokeLine(canvas, shape, look.down.line, lineWidth);
}

struct Feather {
    QPointF tip;
    double halfWidth;
};

// Three soft feathers rising from the crown, the middle one tallest.
constexpr std::array<Feather, 3> tuft { { { { 226, 78 }, 13 }, { { 258, 58 }, 15 }, { { 290, 80 }, 13 } } };
// The flapper's tuft stands higher and leans.
constexpr std::array<Feather, 3> tallTuft { { { { 220, 64 }, 14 }, { { 264, 36 }, 17 }, { { 296, 70 }, 14 } } };

void paintFeathers(Canvas& canvas, const Look& look, std::span<const Feather> feathers)
{
    const QPointF base(middle, 128);
    for (const Feather& f : feathers) {
        const QPointF along = f.tip - base;
        const QPointF across = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y()) * f.halfWidth;
        QPainterPath path(base);
        path.quadTo(base + along * 0.5 + across * 1.6, f.tip);
        path.quadTo(base + along * 0.5 - across * 1.6, base);
        art::paintShape(canvas, path, look.down, lineWidth * 0.8, art::flatShading);
    }
}

// The left wing (on the viewer's left): a rounded paddle from the body's side, down and out.
// The outer edge carries the outline; the root is a soft curve tucked into the body.
void paintWing(Canvas& canvas, const Look& look)
{
    QPainterPath edge(QPointF(128, 246));
    edge.cubicTo(QPointF(84, 238), QPointF(36, 292), QPointF(34, 350));
    edge.cubicTo(QPointF(58, 364), QPointF(104, 344), QPointF(128, 316));
    QPainterPath path = edge;
    path.quadTo(QPointF(142, 281), QPointF(128, 246));
    art::fillShaded(canvas, path, look.wing, { .core = 0.5, .rim = 0.3, .sheen = 0.0, .depth = 0.2 });
    art::strokeLine(canvas, edge, look.wing.line, lineWidth);
    for (const double lift : { 0.0, 18.0 }) {
        QPainterPath stroke(QPointF(62, 334 - lift));
        stroke.quadTo(QPointF(80, 320 - lift), QPointF(98, 318 - lift));
        art::strokeLine(canvas, stroke, feather, 4);
    }
}

// The left foot: a short leg and three rounded toes.
void paintFoot(Canvas& canvas)
{
    canvas.drawLine(QPointF(210, 424), QPointF(210, 462), Paint::stroke(foot.base, 14, StrokeCap::round));
    constexpr std::array<QPointF, 3> toes { { { 180, 478 }, { 210, 484 }, { 240, 478 } } };
    for (const QPointF& toe : toes) {
        canvas.drawLine(QPointF(210, 462), toe, Paint::stroke(foot.shade, 16, StrokeCap::round));
        canvas.drawLine(QPointF(210, 462), toe, Paint::stroke(foot.base, 11, StrokeCap::round));
    }
}

void paintWhole(Canvas& canvas)
{
    paintBothSides(canvas, middle, paintFoot);
    paintBody(canvas, yellow, fluffyShape());
    paintFeathers(canvas, yellow, tuft);
    paintBothSides(canvas, middle, [](Canvas& c) { paintWing(c, yellow); });
}

// The body and the five pieces of one style id, in the order of its piece list.
void addChick(PictureBook& book, const TextureSpec& body, std::span<const TexturePart, 5> pieces, const Look& look,
    std::span<const Feather> feathers)
{
    addBody(book, body, [&look](Canvas& c) { paintBody(c, look, bodyShape()); });
    const Painting wing = [&look](Canvas& c) { paintWing(c, look); };
    addPiece(book, pieces[0], paintFoot);
    addPiece(book, pieces[1], twinOf(middle, paintFoot));
    addPiece(book, pieces[2], [&look, feathers](Canvas& c) { paintFeathers(c, look, feathers); });
    addPiece(book, pieces[3], wing);
    addPiece(book, pieces[4], twinOf(middle, wing));
}

}

PictureBook chickPictures()
{
    PictureBook book;
    addBody(book, chick::whole, paintWhole);
    addChick(book, chick::bare, chick::pieces, yellow, tuft);
    addChick(book, chick::flapper, chick::flapperPieces, golden, tallTuft);
    return book;
}

}
