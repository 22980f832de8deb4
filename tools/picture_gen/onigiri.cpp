// The onigiri: a rounded triangle of rice, grains showing at its edge, wrapped low in a band
// of nori with rice showing below it, so the ball keeps its light edge all round on a dark
// desktop; one sprinkled with sesame, one on two little legs of rice.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/onigiri.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using onigiri::middle;

constexpr art::Palette rice { .light = 0xFFFFFFFF, .base = 0xFFF7F4EC, .shade = 0xFFCFC6B0, .line = 0xFF3A3430 };
constexpr art::Palette nori { .light = 0xFF4A5E50, .base = 0xFF1E2A22, .shade = 0xFF0C120E, .line = 0xFF0C120E };
constexpr double lineWidth = 7;

QPainterPath riceShape()
{
    return art::roundedTriangle({ middle, 86 }, { 66, 476 }, { 454, 476 }, 0.26);
}

// Grains along the edge, the band of nori and, on one, sesame seeds.
void paintRiceDetails(Canvas& canvas, bool sesame)
{
    constexpr std::array<QPointF, 8> grains { {
        { 196, 196 }, { 164, 262 }, { 326, 200 }, { 360, 262 }, { 124, 352 }, { 398, 350 }, { 226, 150 }, { 292, 148 } } };
    for (const QPointF& g : grains) {
        const CanvasSave turned(canvas);
        canvas.translate(g);
        canvas.rotate(g.x() < middle ? -0.6 : 0.6);
        canvas.drawOval(QRectF(-10, -5, 20, 10), Paint::stroke(0x40A89C80, 2.5));
    }
    QPainterPath band;
    band.addRoundedRect(QRectF(170, 418, 180, 44), 10, 10);
    art::fillShaded(canvas, band, nori, art::flatShading);
    if (sesame) {
        for (const QPointF& s : { QPointF(236, 430), QPointF(268, 446), QPointF(300, 426), QPointF(214, 452) }) {
            const CanvasSave turned(canvas);
            canvas.translate(s);
            canvas.rotate(0.5);
            canvas.drawOval(QRectF(-6, -3, 12, 6), Paint::fill(0xFFF2E6C4));
        }
    }
}

void paintBall(Canvas& canvas, bool sesame)
{
    const QPainterPath shape = riceShape();
    art::fillShaded(canvas, shape, rice, { .core = 0.45, .rim = 0.2, .sheen = 0.3, .depth = 0.14 });
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(shape);
        paintRiceDetails(canvas, sesame);
    }
    art::strokeLine(canvas, shape, rice.line, lineWidth);
}

void paintLeg(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 226, 470 }, { 222, 518 }, 12, 11).united(art::oval({ 214, 528 }, 22, 12)),
        rice, lineWidth * 0.7);
}

}

PictureBook onigiriPictures()
{
    PictureBook book;
    addBody(book, onigiri::whole, [](Canvas& c) { paintBall(c, true); });
    addBody(book, onigiri::bare, [](Canvas& c) { paintBall(c, false); });
    addPiece(book, onigiri::pieces[0], paintLeg);
    addPiece(book, onigiri::pieces[1], twinOf(middle, paintLeg));
    return book;
}

}
