// The marshmallows: a soft cylinder seen a little from above, dusted with sugar; pink with
// a pale top, or toasted golden with a browned top and round pink hands and feet.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/mallow.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using mallow::middle;

struct Look {
    art::Palette sides;
    // The top face's tint.
    Argb top = 0;
};

constexpr Look pink { { .light = 0xFFFFFFFF, .base = 0xFFFCE2EA, .shade = 0xFFE6AEC2, .line = 0xFF6A3A4A }, 0xBEFFFFFF };
constexpr Look toasted { { .light = 0xFFFFF4DC, .base = 0xFFF4D49A, .shade = 0xFFC9955A, .line = 0xFF5A3A1E }, 0xC8C98A44 };
constexpr art::Palette limb { .light = 0xFFFFE4EC, .base = 0xFFF7B6C8, .shade = 0xFFD8849E, .line = 0xFF6A3A4A };
constexpr double lineWidth = 7;
constexpr art::Shading soft { .core = 0.5, .rim = 0.3, .sheen = 0.25, .depth = 0.16 };

const QPainterPath& bodyShape()
{
    static const QPainterPath shape = art::superellipse({ middle, 320 }, 168, 178, 3.2);
    return shape;
}

void paintBody(Canvas& canvas, const Look& look)
{
    const art::Palette& palette = look.sides;
    art::fillShaded(canvas, bodyShape(), palette, soft);
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(bodyShape());
        // The top face and its soft rim, then a dusting of sugar.
        art::softSpot(canvas, QRectF(112, 140, 296, 86), look.top, 8);
        art::strokeLine(canvas, art::oval({ middle, 186 }, 150, 44), withAlpha(palette.shade, 110), 4);
        for (const QPointF& p : { QPointF(150, 250), QPointF(372, 236), QPointF(130, 440), QPointF(392, 452),
                 QPointF(240, 470), QPointF(300, 444) })
            canvas.drawCircle(p, 3.5, Paint::fill(0xCCFFFFFF));
    }
    art::strokeLine(canvas, bodyShape(), palette.line, lineWidth);
}

void paintHand(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 122, 362 }, { 78, 404 }, 24, 28), limb, lineWidth, soft);
}

void paintFoot(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 208, 496 }, { 208, 506 }, 20, 20).united(art::oval({ 208, 510 }, 40, 24)),
        limb, lineWidth, soft);
}

}

PictureBook mallowPictures()
{
    PictureBook book;
    addBody(book, mallow::whole, [](Canvas& c) { paintBody(c, pink); });
    addBody(book, mallow::bare, [](Canvas& c) { paintBody(c, toasted); });
    const std::array<Painting, 4> painters { paintFoot, twinOf(middle, paintFoot), paintHand,
        twinOf(middle, paintHand) };
    for (std::size_t i = 0; i < mallow::pieces.size(); ++i)
        addPiece(book, mallow::pieces[i], painters[i]);
    return book;
}

}
