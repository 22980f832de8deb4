/*
 * Paints the room from back to front and works out its colours. RoomPainter::paint fills the whole
 * size with the wall, then adds window, shelf and floor, so a later piece covers what lies under
 * it. Positions are shares of the width, the floor line or the height and follow the room's size,
 * while thicknesses and the plant's height stay fixed. RoomColours::of runs apart from painting,
 * and nothing is kept between calls.
 */
#include "pet/panels/room_painter.h"

#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/hsl_color.h"

#include <QPainterPath>

namespace pemmo {

namespace {

constexpr double windowRadius = 18.0;
constexpr double windowFrame = 6.0;
constexpr double shelfThickness = 10.0;
constexpr double potHeight = 22.0;
constexpr double boardGap = 64.0;
constexpr double firstBoard = 50.0;
constexpr double rugInset = 14.0;

// A colour's hue with the given saturation and lightness; greys keep their greyness.
Argb tint(Argb colour, double saturation, double lightness)
{
    // The given saturation is a ceiling: with 0.45, a colour at 0.9 drops to 0.45 and one at 0.1
    // stays there. The lightness is replaced outright.
    const Hsl hsl = hslFromArgb(colour);
    return argbFromHsl(hsl.withSaturation(std::min(hsl.saturation, saturation)).withLightness(lightness));
}

void paintWindow(Canvas& canvas, double w, double f, const RoomColours& c)
{
    const QRectF outer(0.09 * w, 0.38 * f, 0.38 * w, 0.30 * f);
    canvas.drawRoundedRect(outer, windowRadius, windowRadius, Paint::fill(c.frame));
    const QRectF glass = outer.adjusted(windowFrame, windowFrame, -windowFrame, -windowFrame);
    // The frame's width comes off the radius too, 18 - 6 = 12, so both corner curves share a
    // centre and the frame looks evenly wide.
    canvas.drawRoundedRect(glass, windowRadius - windowFrame, windowRadius - windowFrame, Paint::fill(c.sky));
    const Paint cloud = Paint::fill(0xFFFFFFFF);
    canvas.drawOval(QRectF(glass.left() + 0.12 * glass.width(), glass.top() + 0.22 * glass.height(),
                        0.34 * glass.width(), 0.16 * glass.height()),
        cloud);
    canvas.drawOval(QRectF(glass.left() + 0.52 * glass.width(), glass.top() + 0.52 * glass.height(),
                        0.30 * glass.width(), 0.13 * glass.height()),
        cloud);
    const Paint bar = Paint::stroke(c.frame, windowFrame * 0.7);
    canvas.drawLine(QPointF(glass.center().x(), glass.top()), QPointF(glass.center().x(), glass.bottom()), bar);
    canvas.drawLine(QPointF(glass.left(), glass.center().y()), QPointF(glass.right(), glass.center().y()), bar);
}

void paintShelf(Canvas& canvas, double w, double f, const RoomColours& c)
{
    const double top = 0.6 * f;
    canvas.drawRect(QRectF(0.58 * w, top, 0.34 * w, shelfThickness), Paint::fill(c.shelf));
    QPainterPath pot;
    pot.moveTo(0.66 * w, top);
    pot.lineTo(0.70 * w, top);
    pot.lineTo(0.725 * w, top - potHeight);
    pot.lineTo(0.635 * w, top - potHeight);
    pot.closeSubpath();
    canvas.drawPath(pot, Paint::fill(c.pot));
    const double middle = 0.68 * w;
    const double leafTop = top - potHeight;
    // Both leaves end 4 below the pot's rim (-26 + 30 and -30 + 34), so no gap shows between plant
    // and pot.
    canvas.drawOval(QRectF(middle - 22, leafTop - 26, 20, 30), Paint::fill(c.leaf));
    canvas.drawOval(QRectF(middle + 2, leafTop - 30, 20, 34), Paint::fill(c.leaf));
}

void paintFloor(Canvas& canvas, double w, double h, double f, const RoomColours& c)
{
    canvas.drawRect(QRectF(0, f, w, h - f), Paint::fill(c.floor));
    const Paint board = Paint::stroke(c.board, 1.5);
    // At a height of 600 the floor line is 336 and the lines fall at 386, 450, 514 and 578.
    for (double y = f + firstBoard; y < h; y += boardGap)
        canvas.drawLine(QPointF(0, y), QPointF(w, y), board);
    // Half the rug's height, 0.055 h, is taken off so that its centre lies 0.15 h below the floor
    // line.
    const QRectF rug(QPointF(0.1 * w, f + 0.15 * h - 0.055 * h), QSizeF(0.8 * w, 0.11 * h));
    canvas.drawOval(rug, Paint::fill(c.rug));
    canvas.drawOval(rug.adjusted(rugInset, rugInset, -rugInset, -rugInset), Paint::stroke(c.rugRing, 3));
}

}

RoomColours RoomColours::of(const EyeConfig& config)
{
    RoomColours colours;
    const Argb face = static_cast<Argb>(config.faceColor);
    // A nearly grey face has too little hue to tint the wall, so at a saturation of 0.15 or less
    // the iris gives it instead.
    const Argb accent = hslFromArgb(face).saturation > 0.15 ? face : config.iris();
    colours.wall = tint(accent, 0.45, 0.93);
    colours.rug = tint(config.iris(), 0.55, 0.62);
    colours.rugRing = tint(config.iris(), 0.55, 0.78);
    return colours;
}

void RoomPainter::paint(Canvas& canvas, QSizeF size, const RoomColours& colours)
{
    const double w = size.width();
    const double h = size.height();
    const double f = floorLine(size);
    canvas.drawRect(QRectF(QPointF(0, 0), size), Paint::fill(colours.wall));
    paintWindow(canvas, w, f, colours);
    paintShelf(canvas, w, f, colours);
    paintFloor(canvas, w, h, f, colours);
}

}
