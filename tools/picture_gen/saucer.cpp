// The flying saucers: a glass dome on a silver disc ringed with coloured lights, the one
// hovering over a soft beam, the other with an antenna and landing legs.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/saucer.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using saucer::middle;

// Paints one saucer in two hulls: lilac over a beam as a complete body, and metal as a bare body
// whose antenna and legs are separate pieces. Both go through paintSaucer, which stacks dome, disc
// and lamps so that each covers the joins of the one before. The second leg is derived from the
// first about the middle line.
constexpr art::Palette glass { .light = 0xFFF0FFFF, .base = 0xFFA6E8F2, .shade = 0xFF4AA6C4, .line = 0xFF1A2A3A };
constexpr art::Palette metal { .light = 0xFFF4F6FA, .base = 0xFFB8C2D4, .shade = 0xFF66748C, .line = 0xFF1A2A3A };
constexpr art::Palette lilac { .light = 0xFFF6F0FF, .base = 0xFFC8B6E6, .shade = 0xFF7A64A8, .line = 0xFF1A2A3A };
constexpr double lineWidth = 7;

QPainterPath domeShape()
{
    // The oval would reach down to y 616; cut at 424, its flat edge falls within the disc (362 to
    // 478), which is painted over it.
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, saucer::whole.width, 424));
    return art::oval({ middle, 404 }, 176, 212).intersected(clip);
}

void paintSaucer(Canvas& canvas, const art::Palette& hull)
{
    art::paintShape(canvas, domeShape(), glass, lineWidth, { .core = 0.4, .rim = 0.5, .sheen = 0.7, .depth = 0.14 });
    const QPainterPath disc = art::oval({ middle, 420 }, 262, 58);
    art::fillShaded(canvas, disc, hull);
    {
        // The scope ends the clip before the disc is outlined, or the outer half of that outline
        // would be cut off.
        const CanvasSave saved(canvas);
        canvas.clipPath(disc);
        art::strokeLine(canvas, art::oval({ middle, 428 }, 230, 36), withAlpha(hull.shade, 150), 4);
    }
    art::strokeLine(canvas, disc, hull.line, lineWidth);
    constexpr std::array<Argb, 3> colors { 0xFFFFD84A, 0xFFFF7AB8, 0xFF6AE0FF };
    for (int i = 0; i < 7; ++i) {
        // Seven lamps run left to right from 30 to 150 degrees along the disc's front; i = 3 gives
        // 90 degrees, at the middle and y 460. Changing the count means changing the step too.
        const double a = (30 + 20 * i) * std::numbers::pi / 180;
        const QPointF at(middle - 226 * std::cos(a), 430 + 30 * std::sin(a));
        const Argb color = colors[static_cast<std::size_t>(i) % colors.size()];
        art::softSpot(canvas, QRectF(at.x() - 15, at.y() - 15, 30, 30), withAlpha(color, 130), 5);
        art::paintShape(canvas, art::oval(at, 8, 8), { 0xFFFFFFFF, color, color, hull.line }, 3, art::flatShading);
    }
}

void paintHovering(Canvas& canvas)
{
    // The beam's top at y 470 tucks under the disc, so the saucer is painted after it. Its corners
    // are centred on x 280 by plain numbers and do not follow middle.
    QPainterPath beam({ 220, 470 });
    beam.lineTo(340, 470);
    beam.lineTo(390, 496);
    beam.lineTo(170, 496);
    beam.closeSubpath();
    canvas.drawPath(beam, Paint { .color = 0x59FFF6B0, .blurSigma = 4 });
    paintSaucer(canvas, lilac);
}

void paintAntenna(Canvas& canvas)
{
    const std::array<QPointF, 3> stalk { { { middle, 214 }, { 284, 160 }, { 296, 118 } } };
    // The 12 wide dark stroke shows 3 on either side of the 6 wide light one, which makes the
    // stalk's outline.
    art::strokeLine(canvas, art::smoothOpen(stalk), metal.line, 12);
    art::strokeLine(canvas, art::smoothOpen(stalk), metal.base, 6);
    // Glow and ball share the centre 296, 112, so move them together.
    art::softSpot(canvas, QRectF(274, 90, 44, 44), 0x99FF6A6A, 6);
    art::paintShape(canvas, art::oval({ 296, 112 }, 14, 14), { 0xFFFFD0D0, 0xFFFF4A5A, 0xFFB81E2E, metal.line }, 4,
        art::flatShading);
}

void paintLeg(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 206, 456 }, { 178, 494 }, 7, 7), metal, lineWidth * 0.6);
    art::paintShape(canvas, art::oval({ 174, 500 }, 26, 10), metal, lineWidth * 0.7);
}

}

PictureBook saucerPictures()
{
    PictureBook book;
    addBody(book, saucer::whole, paintHovering);
    addBody(book, saucer::bare, [](Canvas& c) { paintSaucer(c, metal); });
    addPiece(book, saucer::pieces[0], paintAntenna);
    addPiece(book, saucer::pieces[1], paintLeg);
    addPiece(book, saucer::pieces[2], twinOf(middle, paintLeg));
    return book;
}

}
