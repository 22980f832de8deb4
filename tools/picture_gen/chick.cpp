// The chicks: a round yellow body with a tuft, stubby wings and orange feet. The one-picture
// chick is fluffier, with a downy edge and its wings tucked down; the winged chick spreads
// its wings level; the flapper is golden, with a taller tuft and its wings raised.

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
    constexpr int count = 32;
    std::array<QPointF, count> points {};
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double r = i % 2 == 0 ? 1.035 : 0.99;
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

// The left wing (on the viewer's left) as a rounded paddle: its outer edge runs from the
// upper root out to the tip and back to the lower root in two curves, and carries the
// outline; a soft curve tucks the root into the body. Two feather strokes cross it.
struct Wing {
    QPointF root;
    std::array<QPointF, 3> out;
    std::array<QPointF, 3> back;
    QPointF tuck;
    std::array<std::array<QPointF, 3>, 2> feathers;
};

// Down against the body, out and low.
constexpr Wing tucked { { 128, 246 }, { { { 84, 238 }, { 36, 292 }, { 34, 350 } } },
    { { { 58, 364 }, { 104, 344 }, { 128, 316 } } }, { 142, 281 },
    { { { { { 62, 334 }, { 80, 320 }, { 98, 318 } } }, { { { 62, 316 }, { 80, 302 }, { 98, 300 } } } } } };
// Spread level from the shoulder.
constexpr Wing spread { { 130, 236 }, { { { 92, 196 }, { 30, 192 }, { 8, 218 } } },
    { { { 14, 262 }, { 86, 310 }, { 130, 318 } } }, { 146, 277 },
    { { { { { 30, 244 }, { 52, 240 }, { 74, 248 } } }, { { { 40, 270 }, { 62, 268 }, { 84, 278 } } } } } };
// Raised high, mid-beat.
constexpr Wing raised { { 132, 244 }, { { { 118, 204 }, { 84, 140 }, { 42, 128 } } },
    { { { 40, 196 }, { 92, 270 }, { 130, 302 } } }, { 146, 274 },
    { { { { { 62, 186 }, { 74, 172 }, { 90, 166 } } }, { { { 74, 214 }, { 86, 200 }, { 102, 194 } } } } } };

void paintWing(Canvas& canvas, const Look& look, const Wing& wing)
{
    QPainterPath edge(wing.root);
    edge.cubicTo(wing.out[0], wing.out[1], wing.out[2]);
    edge.cubicTo(wing.back[0], wing.back[1], wing.back[2]);
    QPainterPath path = edge;
    path.quadTo(wing.tuck, wing.root);
    art::fillShaded(canvas, path, look.wing, { .core = 0.5, .rim = 0.3, .sheen = 0.0, .depth = 0.2 });
    art::strokeLine(canvas, edge, look.wing.line, lineWidth);
    for (const auto& f : wing.feathers) {
        QPainterPath stroke(f[0]);
        stroke.quadTo(f[1], f[2]);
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
    paintBothSides(canvas, middle, [](Canvas& c) { paintWing(c, yellow, tucked); });
}

// The body and the five pieces of one style id, in the order of its piece list.
void addChick(PictureBook& book, const TextureSpec& body, std::span<const TexturePart, 5> pieces, const Look& look,
    std::span<const Feather> feathers, const Wing& held)
{
    addBody(book, body, [&look](Canvas& c) { paintBody(c, look, bodyShape()); });
    const Painting wing = [&look, &held](Canvas& c) { paintWing(c, look, held); };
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
    addChick(book, chick::bare, chick::pieces, yellow, tuft, spread);
    addChick(book, chick::flapper, chick::flapperPieces, golden, tallTuft, raised);
    return book;
}

}
