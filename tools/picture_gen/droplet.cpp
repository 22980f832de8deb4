// The droplets: a sky-blue drop whose top curls up into a twist of water (the curl is
// drawn over the picture by its own vectors, which share this outline), and a glossy
// painted teardrop.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/droplet.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

constexpr art::Palette sky { .light = 0xFFE5FCFC, .base = 0xFF71D4FB, .shade = 0xFF2FA4EC, .line = 0xFF01195D };
constexpr art::Palette water { .light = 0xFFDDF7FF, .base = 0xFF5CC4F2, .shade = 0xFF1E7EC4, .line = 0xFF0A3A6E };
// The curl's own line is this wide on the same picture.
constexpr double curlLine = 16;
constexpr double lineWidth = 7;

// The drop with its curl: the outline below y 220 is the one the curl's base follows.
QPainterPath curledShape()
{
    QPainterPath path({ 238, 240 });
    path.cubicTo({ 248, 232 }, { 258, 226 }, { 270, 220 });
    path.cubicTo({ 326, 190 }, { 423, 157 }, { 411, 112 });
    path.cubicTo({ 407, 96 }, { 377, 98 }, { 381, 81 });
    path.cubicTo({ 390, 48 }, { 489, 51 }, { 514, 104 });
    path.cubicTo({ 544, 156 }, { 508, 189 }, { 482, 201 });
    path.cubicTo({ 500, 204 }, { 516, 211 }, { 533, 220 });
    path.cubicTo({ 546, 229 }, { 556, 235 }, { 565, 240 });
    path.cubicTo({ 650, 300 }, { 716, 400 }, { 716, 500 });
    path.cubicTo({ 716, 630 }, { 570, 706 }, { 400, 706 });
    path.cubicTo({ 230, 706 }, { 84, 630 }, { 84, 500 });
    path.cubicTo({ 84, 400 }, { 150, 300 }, { 238, 240 });
    path.closeSubpath();
    return path;
}

// A bright streak of reflected light along the upper left, and a round glint.
void paintGloss(Canvas& canvas, const std::array<QPointF, 3>& streak, double width, QPointF glint, double glintRadius)
{
    art::strokeLine(canvas, art::smoothOpen(streak), 0xD9FFFFFF, width);
    canvas.drawCircle(glint, glintRadius, Paint::fill(0xE6FFFFFF));
}

void paintCurled(Canvas& canvas)
{
    const QPainterPath shape = curledShape();
    art::fillShaded(canvas, shape, sky, { .core = 0.6, .rim = 0.2, .sheen = 0.0, .depth = 0.12 });
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        paintGloss(canvas, { { { 150, 520 }, { 168, 400 }, { 250, 310 } } }, 18, { 290, 290 }, 11);
    }
    art::strokeLine(canvas, shape, sky.line, curlLine);
}

QPainterPath teardrop()
{
    QPainterPath path({ 220, 30 });
    path.cubicTo({ 262, 120 }, { 372, 222 }, { 372, 352 });
    path.cubicTo({ 372, 440 }, { 304, 500 }, { 220, 500 });
    path.cubicTo({ 136, 500 }, { 68, 440 }, { 68, 352 });
    path.cubicTo({ 68, 222 }, { 178, 120 }, { 220, 30 });
    path.closeSubpath();
    return path;
}

void paintGlossy(Canvas& canvas)
{
    const QPainterPath shape = teardrop();
    art::fillShaded(canvas, shape, water, { .core = 0.7, .rim = 0.3, .sheen = 0.0, .depth = 0.16 });
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        // Light gathered at the bottom, as through clear water.
        art::softSpot(canvas, QRectF(130, 400, 200, 90), 0x8CDFF8FF, 18);
        paintGloss(canvas, { { { 104, 380 }, { 116, 290 }, { 170, 200 } } }, 14, { 194, 170 }, 9);
    }
    art::strokeLine(canvas, shape, water.line, lineWidth);
}

}

PictureBook dropletPictures()
{
    PictureBook book;
    addBody(book, droplet::curled, paintCurled);
    addBody(book, droplet::glossy, paintGlossy);
    return book;
}

}
