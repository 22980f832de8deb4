// The puff clouds: a light-blue cloud on little legs, a sunlit painted cloud and a grey
// rain cloud with drops falling from it.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/puff.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

// Builds three clouds from one silhouette and files each as a body in the book. The cloud shape is
// recoloured by palette, while legs, mitten, light and drops sit at fixed coordinates against its
// outline. Parts are painted back to front, so call order decides what the cloud hides.
constexpr art::Palette sky { .light = 0xFFFFFFFF, .base = 0xFFEAF7FF, .shade = 0xFFA9D4F5, .line = 0xFF0A2E60 };
constexpr art::Palette limb { .light = 0xFF5CCFF7, .base = 0xFF08B0EC, .shade = 0xFF0874B8, .line = 0xFF0A2E60 };
constexpr art::Palette sunlit { .light = 0xFFFFFBEA, .base = 0xFFF6F2FF, .shade = 0xFFB6ACE0, .line = 0xFF4E4680 };
constexpr art::Palette rain { .light = 0xFFD8E1EA, .base = 0xFFAAB8C8, .shade = 0xFF6A7A8E, .line = 0xFF26323F };
constexpr art::Palette drop { .light = 0xFFD6F2FF, .base = 0xFF7CC8F2, .shade = 0xFF3A8FD0, .line = 0xFF26323F };
constexpr double lineWidth = 8;

struct Puff {
    double x, y, r;
};

// The cloud as overlapping puffs round a core.
QPainterPath cloudShape()
{
    // Puffs and core together span x 50 to 500 and y 86 to 434; moving one can bare or bury the
    // legs, mitten and drops.
    constexpr std::array<Puff, 8> puffs { {
        { 168, 252, 92 },
        { 266, 196, 110 },
        { 370, 214, 94 },
        { 438, 292, 62 },
        { 108, 318, 58 },
        { 196, 346, 78 },
        { 306, 352, 82 },
        { 400, 340, 66 },
    } };
    QPainterPath shape = art::oval({ 272, 296 }, 170, 96);
    for (const Puff& p : puffs)
        shape = shape.united(art::oval({ p.x, p.y }, p.r, p.r));
    // Merged into one outline, so the stroke does not cross the cloud where puffs overlap.
    return shape.simplified();
}

void paintCloud(Canvas& canvas, const art::Palette& palette)
{
    art::paintShape(canvas, cloudShape(), palette, lineWidth, { .core = 0.7, .rim = 0.45, .sheen = 0.3, .depth = 0.2 });
}

// Little legs below and a mitten at the right side, as the cloud drawn by vectors has.
void paintFamily(Canvas& canvas)
{
    for (const double x : { 214.0, 318.0 })
        art::paintShape(canvas, art::capsule({ x, 410 }, { x - 10, 436 }, 18, 20), limb, lineWidth * 0.75);
    paintCloud(canvas, sky);
    // The mitten lies wholly inside the cloud's outline, so it would vanish if painted before it.
    art::paintShape(canvas, art::capsule({ 424, 300 }, { 430, 330 }, 14, 18), limb, lineWidth * 0.75);
}

void paintSunlit(Canvas& canvas)
{
    paintCloud(canvas, sunlit);
    // Warm light along the upper edge.
    const CanvasSave saved(canvas);
    canvas.clipPath(cloudShape());
    // Taking the moved cloud out of the full rectangle leaves, inside the clip, a band along the
    // upper left: the top puff starts at y 86, its copy at 104. The clip also keeps the blur from
    // spilling outside.
    const QPainterPath shifted = cloudShape().translated(14, 18);
    QPainterPath edge;
    edge.addRect(QRectF(0, 0, puff::width, puff::height));
    canvas.drawPath(edge.subtracted(shifted), Paint { .color = 0x80FFD98A, .blurSigma = 8 });
}

void paintRain(Canvas& canvas)
{
    constexpr std::array<QPointF, 4> drops { { { 184, 440 }, { 250, 452 }, { 318, 444 }, { 384, 436 } } };
    for (const QPointF& at : drops) {
        const std::array<QPointF, 3> tear { { at + QPointF(0, -22), at + QPointF(9, 4), at + QPointF(-9, 4) } };
        QPainterPath shape(tear[0]);
        // The tear runs from its tip, 22 above the point, to about 12 below it.
        shape.cubicTo(at + QPointF(4, -10), at + QPointF(11, -2), at + QPointF(10, 6));
        shape.cubicTo(at + QPointF(9, 14), at + QPointF(-9, 14), at + QPointF(-10, 6));
        shape.cubicTo(at + QPointF(-11, -2), at + QPointF(-4, -10), tear[0]);
        art::paintShape(canvas, shape, drop, lineWidth * 0.5, art::flatShading);
    }
    // Last, to cover tips that reach under it: the third drop starts at y 422, where the cloud
    // ends near 433.
    paintCloud(canvas, rain);
}

}

PictureBook puffPictures()
{
    PictureBook book;
    addBody(book, puff::cloud, paintFamily);
    addBody(book, puff::painted, paintSunlit);
    addBody(book, puff::rainy, paintRain);
    return book;
}

}
