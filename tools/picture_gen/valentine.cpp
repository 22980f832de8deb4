// The valentine hearts: a glossy heart with thin arms ending in round hands and thin legs
// ending in little shoes: a slim red one, and a plump pink one set in a paper lace edge;
// the family picture is the heart on its feet.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/valentine.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using valentine::heart;
using valentine::middle;

constexpr art::Palette redFur { .light = 0xFFFF8FA2, .base = 0xFFE8304E, .shade = 0xFFA8102E, .line = 0xFF4A0A18 };
constexpr art::Palette redLimb { .light = 0xFFF57890, .base = 0xFFDA3452, .shade = 0xFFA01A36, .line = 0xFF4A0A18 };
constexpr art::Palette pinkFur { .light = 0xFFFFD6E2, .base = 0xFFF78FB3, .shade = 0xFFD0587E, .line = 0xFF5A1A30 };
constexpr art::Palette pinkLimb { .light = 0xFFF6A0BC, .base = 0xFFE06A92, .shade = 0xFFB04470, .line = 0xFF5A1A30 };
constexpr art::Palette rose { .light = 0xFFFFB8C8, .base = 0xFFFA7898, .shade = 0xFFF44F80, .line = 0xFF39101C };
constexpr art::Palette lace { .light = 0xFFFFFFFF, .base = 0xFFFFF1F5, .shade = 0xFFF0CFDA, .line = 0xFF5A1A30 };
constexpr double lineWidth = 7;
// The lace edge: scallops of this radius round the heart, each pierced in its middle.
constexpr int scallops = 28;
constexpr double scallopRadius = 21;
constexpr double holeRadius = 4.5;

struct Look {
    art::Palette body;
    art::Palette limb;
    // The plump heart in its lace, or the slim one.
    bool lace = false;
};

const Look redLook { redFur, redLimb };
const Look pinkLook { pinkFur, pinkLimb, true };

QPainterPath heartShape()
{
    QPainterPath path({ 270, 150 });
    path.cubicTo({ 238, 84 }, { 150, 64 }, { 96, 100 });
    path.cubicTo({ 40, 138 }, { 44, 230 }, { 92, 300 });
    path.cubicTo({ 140, 370 }, { 220, 420 }, { 270, 458 });
    path.cubicTo({ 320, 420 }, { 400, 370 }, { 448, 300 });
    path.cubicTo({ 496, 230 }, { 500, 138 }, { 444, 100 });
    path.cubicTo({ 390, 64 }, { 302, 84 }, { 270, 150 });
    path.closeSubpath();
    return path;
}

// Rounder lobes over a shallower cleft and a blunter point.
QPainterPath plumpHeartShape()
{
    QPainterPath path({ 270, 168 });
    path.cubicTo({ 240, 96 }, { 150, 70 }, { 92, 104 });
    path.cubicTo({ 30, 142 }, { 34, 240 }, { 84, 306 });
    path.cubicTo({ 130, 368 }, { 214, 424 }, { 270, 448 });
    path.cubicTo({ 326, 424 }, { 410, 368 }, { 456, 306 });
    path.cubicTo({ 506, 240 }, { 510, 142 }, { 448, 104 });
    path.cubicTo({ 390, 70 }, { 300, 96 }, { 270, 168 });
    path.closeSubpath();
    return path;
}

// Paper lace round `heart`: scallops along its outline, each with a hole in it.
void paintLace(Canvas& canvas, const QPainterPath& heart)
{
    QPainterPath edge = heart;
    for (int i = 0; i < scallops; ++i)
        edge = edge.united(art::oval(heart.pointAtPercent(static_cast<double>(i) / scallops), scallopRadius, scallopRadius));
    art::paintShape(canvas, edge, lace, lineWidth * 0.8, art::flatShading);
    for (int i = 0; i < scallops; ++i) {
        canvas.drawCircle(heart.pointAtPercent((i + 0.5) / scallops), holeRadius, Paint::fill(pinkFur.shade));
    }
}

void paintHeart(Canvas& canvas, const art::Palette& palette, bool inLace = false)
{
    const QPainterPath shape = inLace ? plumpHeartShape() : heartShape();
    if (inLace)
        paintLace(canvas, shape);
    art::paintShape(canvas, shape, palette, lineWidth, { .core = 0.6, .rim = 0.3, .sheen = 0.55, .depth = 0.14 });
    // Two glossy glints on the left lobe.
    const CanvasSave saved(canvas);
    canvas.translate(138, 130);
    canvas.rotate(-0.75);
    canvas.drawOval(QRectF(-30, -11, 60, 22), Paint::fill(0xCCFFFFFF));
    canvas.drawOval(QRectF(40, -7, 14, 14), Paint::fill(0xB3FFFFFF));
}

void paintArm(Canvas& canvas, const Look& look)
{
    art::paintShape(canvas, art::taperedTube({ 100, 255 }, { 64, 290 }, { 46, 348 }, 12, 10), look.limb, lineWidth);
    art::paintShape(canvas, art::oval({ 46, 350 }, 22, 22), look.limb, lineWidth);
}

void paintLeg(Canvas& canvas, const Look& look)
{
    art::paintShape(canvas, art::capsule({ 232, 400 }, { 226, 480 }, 11, 10), look.limb, lineWidth);
    art::paintShape(canvas, art::oval({ 218, 490 }, 26, 15), look.limb, lineWidth);
}

void addHeart(PictureBook& book, const TextureSpec& body, std::span<const TexturePart, 4> limbs, const Look& look)
{
    addBody(book, body, [&look](Canvas& c) { paintHeart(c, look.body, look.lace); });
    const Painting leg = [&look](Canvas& c) { paintLeg(c, look); };
    const Painting arm = [&look](Canvas& c) { paintArm(c, look); };
    addPiece(book, limbs[0], leg);
    addPiece(book, limbs[1], twinOf(middle, leg));
    addPiece(book, limbs[2], arm);
    addPiece(book, limbs[3], twinOf(middle, arm));
}

// The heart the vectors draw, on its grid (eyes 80 apart), standing on two little feet.
void paintFamily(Canvas& canvas)
{
    const double k = (heart.eyeRight.x() - heart.eyeLeft.x()) / (valentine::red.eyeRight.x() - valentine::red.eyeLeft.x());
    const CanvasSave saved(canvas);
    canvas.translate(heart.eyeLeft);
    canvas.scale(k);
    canvas.translate(-valentine::red.eyeLeft);
    for (const double x : { 236.0, 304.0 })
        art::paintShape(canvas, art::oval({ x, 448 }, 26, 15), rose, lineWidth);
    paintHeart(canvas, rose);
}

}

PictureBook valentinePictures()
{
    PictureBook book;
    addBody(book, heart, paintFamily);
    addHeart(book, valentine::red, valentine::redLimbs, redLook);
    addHeart(book, valentine::pink, valentine::pinkLimbs, pinkLook);
    return book;
}

}
