// The chick family: a round yellow body with a tuft, stubby wings and orange feet.

#include "picture_book.h"

#include "pet/style/body_pictures.h"
#include "toolkit/canvas.h"
#include "toolkit/gradient.h"

#include <QPainterPath>

#include <array>
#include <span>

namespace pemmo {

namespace {

namespace look {
constexpr Argb bodyLight = 0xFFFFEC8C;
constexpr Argb body = 0xFFFFD54F;
constexpr Argb bodyShade = 0xFFF2B431;
constexpr Argb belly = 0x8CFFF6C8;
constexpr Argb line = 0xFFB47B22;
constexpr Argb wingLight = 0xFFFFE070;
constexpr Argb wingShade = 0xFFEFAE2C;
constexpr Argb feather = 0x99B47B22;
constexpr Argb foot = 0xFFF39A3B;
constexpr Argb footShade = 0xFFD9782A;
constexpr double lineWidth = 6.0;
} // namespace look

constexpr QPointF bodyCentre { 256, 280 };
constexpr double bodyRadiusX = 170;
constexpr double bodyRadiusY = 165;

void paintBody(Canvas& canvas)
{
    const QRectF oval(bodyCentre.x() - bodyRadiusX, bodyCentre.y() - bodyRadiusY, 2 * bodyRadiusX, 2 * bodyRadiusY);
    const std::array<GradientStop, 3> stops { { { 0.0, look::bodyLight }, { 0.55, look::body }, { 1.0, look::bodyShade } } };
    const Gradient shading = Gradient::radial(QPointF(206, 196), 290, stops);
    canvas.drawOval(oval, Paint { .color = 0xFF000000, .shader = &shading });

    const std::array<GradientStop, 2> bellyStops { { { 0.0, look::belly }, { 1.0, withAlpha(look::belly, 0) } } };
    const Gradient bellyGlow = Gradient::radial(QPointF(256, 372), 120, bellyStops);
    canvas.drawOval(QRectF(136, 262, 240, 180), Paint { .color = 0xFF000000, .shader = &bellyGlow });

    canvas.drawOval(oval.adjusted(3, 3, -3, -3), Paint::stroke(look::line, look::lineWidth));
}

struct Feather {
    QPointF tip;
    double halfWidth;
};

// Three soft feathers rising from the crown, the middle one tallest.
constexpr std::array<Feather, 3> tuft { { { { 226, 78 }, 13 }, { { 258, 58 }, 15 }, { { 290, 80 }, 13 } } };
// The flapper's tuft stands higher and leans.
constexpr std::array<Feather, 3> tallTuft { { { { 224, 70 }, 13 }, { { 262, 46 }, 16 }, { { 292, 74 }, 13 } } };

void paintFeathers(Canvas& canvas, std::span<const Feather> feathers)
{
    const QPointF base(256, 128);
    const std::array<GradientStop, 2> stops { { { 0.0, look::bodyShade }, { 1.0, look::bodyLight } } };
    const Gradient shading = Gradient::linear(base, QPointF(256, 58), stops);
    for (const Feather& f : feathers) {
        const QPointF along = f.tip - base;
        const QPointF across = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y()) * f.halfWidth;
        QPainterPath path(base);
        path.quadTo(base + along * 0.5 + across * 1.6, f.tip);
        path.quadTo(base + along * 0.5 - across * 1.6, base);
        canvas.drawPath(path, Paint { .color = 0xFF000000, .shader = &shading });
        canvas.drawPath(path, Paint::stroke(look::line, look::lineWidth * 0.8, StrokeCap::round, StrokeJoin::round));
    }
}

void paintTuft(Canvas& canvas)
{
    paintFeathers(canvas, tuft);
}

void paintTallTuft(Canvas& canvas)
{
    paintFeathers(canvas, tallTuft);
}

// The left wing (on the viewer's left): a rounded paddle from the body's side, down and out.
void paintWing(Canvas& canvas)
{
    // The outer edge carries the outline; the root is a soft curve tucked into the body.
    QPainterPath edge(QPointF(128, 246));
    edge.cubicTo(QPointF(84, 238), QPointF(36, 292), QPointF(34, 350));
    edge.cubicTo(QPointF(58, 364), QPointF(104, 344), QPointF(128, 316));
    QPainterPath path = edge;
    path.quadTo(QPointF(142, 281), QPointF(128, 246));
    const std::array<GradientStop, 3> stops { { { 0.0, look::body }, { 0.35, look::wingLight }, { 1.0, look::wingShade } } };
    const Gradient shading = Gradient::linear(QPointF(132, 262), QPointF(40, 352), stops);
    canvas.drawPath(path, Paint { .color = 0xFF000000, .shader = &shading });
    canvas.drawPath(edge, Paint::stroke(look::line, look::lineWidth, StrokeCap::round, StrokeJoin::round));
    // Two feather lines near the tip.
    for (const double lift : { 0.0, 18.0 }) {
        QPainterPath stroke(QPointF(62, 334 - lift));
        stroke.quadTo(QPointF(80, 320 - lift), QPointF(98, 318 - lift));
        canvas.drawPath(stroke, Paint::stroke(look::feather, 4, StrokeCap::round));
    }
}

// The left foot: a short leg and three rounded toes.
void paintFoot(Canvas& canvas)
{
    const Paint leg = Paint::stroke(look::foot, 14, StrokeCap::round);
    canvas.drawLine(QPointF(210, 424), QPointF(210, 462), leg);
    constexpr std::array<QPointF, 3> toes { { { 180, 478 }, { 210, 484 }, { 240, 478 } } };
    for (const QPointF& toe : toes) {
        canvas.drawLine(QPointF(210, 462), toe, Paint::stroke(look::footShade, 16, StrokeCap::round));
        canvas.drawLine(QPointF(210, 462), toe, Paint::stroke(look::foot, 11, StrokeCap::round));
    }
}

// Paints a left-side shape as its right-hand twin, mirrored about the picture's middle.
void mirrored(Canvas& canvas, void (*paintLeft)(Canvas&))
{
    const CanvasSave saved(canvas);
    canvas.translate(chick::side, 0);
    canvas.scale(-1, 1);
    paintLeft(canvas);
}

void paintWhole(Canvas& canvas)
{
    paintFoot(canvas);
    mirrored(canvas, paintFoot);
    paintBody(canvas);
    paintTuft(canvas);
    paintWing(canvas);
    mirrored(canvas, paintWing);
}

// The body and the five pieces of one style id, in the order of its piece list.
void addPieces(std::vector<PictureRecipe>& book, const TextureSpec& body, std::span<const TexturePart, 5> pieces,
    void (*paintTuftOf)(Canvas&))
{
    const QRectF whole(0, 0, chick::side, chick::side);
    const auto piece = [&](int i, std::function<void(Canvas&)> paint) {
        book.push_back({ std::string(pieces[i].asset), pieces[i].bounds, std::move(paint) });
    };
    book.push_back({ std::string(body.asset), whole, paintBody });
    piece(0, paintFoot);
    piece(1, [](Canvas& c) { mirrored(c, paintFoot); });
    piece(2, paintTuftOf);
    piece(3, paintWing);
    piece(4, [](Canvas& c) { mirrored(c, paintWing); });
}

}

PictureBook chickPictures()
{
    std::vector<PictureRecipe> book;
    book.push_back({ std::string(chick::whole.asset), QRectF(0, 0, chick::side, chick::side), paintWhole });
    addPieces(book, chick::bare, chick::pieces, paintTuft);
    addPieces(book, chick::flapper, chick::flapperPieces, paintTallTuft);
    return book;
}

}
