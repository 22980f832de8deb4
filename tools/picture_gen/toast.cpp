// The toasts: a slice of bread in its crust, golden with a pat of butter, or painted pale
// with a smear of strawberry jam and a bite out of its corner.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/toast.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using toast::middle;

constexpr art::Palette crust { .light = 0xFFD8925A, .base = 0xFFB0622A, .shade = 0xFF7A3A14, .line = 0xFF3E1E0A };
constexpr art::Palette toasted { .light = 0xFFFFE8A8, .base = 0xFFF0BE6A, .shade = 0xFFD08A3A, .line = 0xFF3E1E0A };
constexpr art::Palette pale { .light = 0xFFFFF8E6, .base = 0xFFF6E2B8, .shade = 0xFFDDBA84, .line = 0xFF3E1E0A };
constexpr art::Palette butter { .light = 0xFFFFFCE0, .base = 0xFFFFEC9A, .shade = 0xFFE8C860, .line = 0xFF8A6A20 };
constexpr art::Palette jam { .light = 0xFFFF8A9A, .base = 0xFFD8283E, .shade = 0xFF9A0E22, .line = 0xFF5A0A14 };
constexpr double lineWidth = 7;

// The slice: a square with a domed top of two lobes.
QPainterPath sliceShape(double inset)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(88 + inset, 196 + inset, 344 - 2 * inset, 300 - 2 * inset), 46, 46);
    return square.united(art::oval({ 176, 200 }, 96 - inset, 90 - inset))
        .united(art::oval({ 344, 200 }, 96 - inset, 90 - inset))
        .united(art::oval({ middle, 222 }, 150 - inset, 90 - inset))
        .simplified();
}

// Three teeth-marks' worth out of the upper right corner, deep enough to read at desk
// size: the crumb shows to the edge there.
QPainterPath biteShape()
{
    return art::oval({ 440, 158 }, 74, 74).united(art::oval({ 366, 104 }, 54, 54)).united(art::oval({ 470, 246 }, 48, 48));
}

void paintSlice(Canvas& canvas, const art::Palette& bread, bool bitten = false)
{
    const QPainterPath bite = bitten ? biteShape() : QPainterPath();
    const QPainterPath outer = sliceShape(0).subtracted(bite);
    art::fillShaded(canvas, outer, crust);
    const QPainterPath inner = sliceShape(24).subtracted(bite);
    art::fillShaded(canvas, inner, bread, { .core = 0.35, .rim = 0.3, .sheen = 0.2, .depth = 0.12 });
    {
        // Crumb: small pores across the bread.
        const CanvasSave saved(canvas);
        canvas.clipPath(inner);
        constexpr std::array<QPointF, 9> pores { {
        { 150, 250 }, { 372, 240 }, { 132, 420 }, { 392, 430 }, { 214, 468 }, { 320, 470 }, { 262, 170 }, { 196, 196 }, { 330, 190 } } };
        for (const QPointF& p : pores)
            canvas.drawOval(QRectF(p.x() - 5, p.y() - 3, 10, 6), Paint::fill(withAlpha(bread.shade, 120)));
    }
    if (bitten) {
        // The bitten edge is bare crumb, a pale band along it catching the light.
        const CanvasSave saved(canvas);
        canvas.clipPath(outer);
        art::strokeLine(canvas, bite, bread.light, 4 * lineWidth);
    }
    art::strokeLine(canvas, outer, crust.line, lineWidth);
}

void paintGolden(Canvas& canvas)
{
    paintSlice(canvas, toasted);
    QPainterPath pat;
    pat.addRoundedRect(QRectF(290, 150, 92, 64), 16, 16);
    const CanvasSave saved(canvas);
    canvas.translate(336, 182);
    canvas.rotate(0.18);
    canvas.translate(-336, -182);
    art::paintShape(canvas, pat, butter, lineWidth * 0.7, art::flatShading);
}

void paintJam(Canvas& canvas)
{
    paintSlice(canvas, pale, true);
    const std::array<QPointF, 7> smear { { { 150, 200 }, { 230, 160 }, { 330, 168 }, { 392, 214 }, { 366, 246 }, { 262, 226 }, { 160, 244 } } };
    art::paintShape(canvas, art::smoothClosed(smear).subtracted(biteShape()), jam, lineWidth * 0.5,
        { .core = 0.4, .rim = 0.3, .sheen = 0.7, .depth = 0.2 });
}

}

PictureBook toastPictures()
{
    PictureBook book;
    addBody(book, toast::golden, paintGolden);
    addBody(book, toast::painted, paintJam);
    return book;
}

}
