// The cacti: green, ribbed and prickly, in terracotta pots, each with a pink flower.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/cactus.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using cactus::middle;

constexpr art::Palette green { .light = 0xFFB0E08A, .base = 0xFF5DAE4A, .shade = 0xFF2E7A2E, .line = 0xFF143A14 };
constexpr art::Palette clay { .light = 0xFFF4A67E, .base = 0xFFD2693C, .shade = 0xFF9A4222, .line = 0xFF4A1E0E };
constexpr art::Palette petal { .light = 0xFFFFD0E0, .base = 0xFFFF7FAA, .shade = 0xFFD84A7E, .line = 0xFF5A1A30 };
constexpr art::Palette heart { .light = 0xFFFFF4A0, .base = 0xFFFFD23C, .shade = 0xFFE0A020, .line = 0xFF5A1A30 };
constexpr Argb rib = 0x5A1E5A1E;
constexpr Argb spine = 0xFFFFF6C8;
constexpr double lineWidth = 7;

// A pot whose rim's top edge lies at `rimTop`, `top` wide, tapering to `bottom` wide.
void paintPot(Canvas& canvas, double rimTop, double top, double bottom, double floor)
{
    // The pot's body starts 36 below the rim's top while the rim is 44 tall, so they overlap by 8
    // and the rim, painted second, covers the body's upper line. For the tall cactus the rim spans
    // 430 to 474 and the body starts at 466.
    QPainterPath body({ middle - top / 2 + 14, rimTop + 36 });
    body.lineTo(middle + top / 2 - 14, rimTop + 36);
    body.lineTo(middle + bottom / 2, floor - 14);
    body.quadTo({ middle + bottom / 2, floor }, { middle + bottom / 2 - 14, floor });
    body.lineTo(middle - bottom / 2 + 14, floor);
    body.quadTo({ middle - bottom / 2, floor }, { middle - bottom / 2, floor - 14 });
    body.closeSubpath();
    art::paintShape(canvas, body, clay, lineWidth);
    QPainterPath rim;
    rim.addRoundedRect(QRectF(middle - top / 2, rimTop, top, 44), 14, 14);
    art::paintShape(canvas, rim, clay, lineWidth);
}

// Ribs down the body and pairs of small spines along them, kept off the face.
void paintRibsAndSpines(Canvas& canvas, const QPainterPath& body, std::span<const double> ribs, QRectF face)
{
    const CanvasSave saved(canvas);
    canvas.clipPath(body);
    const QRectF box = body.boundingRect();
    for (const double x : ribs) {
        // A rib bows away from the middle by a quarter of its distance from it: one 84 to the left
        // swings 21 further left at half height. The sign of the difference makes both sides curve
        // outward.
        const double bow = (x - middle) * 0.25;
        const std::array<QPointF, 3> line { { { x, box.top() }, { x + bow, box.center().y() }, { x, box.bottom() } } };
        art::strokeLine(canvas, art::smoothOpen(line), rib, 5);
        // Rows start 40 below the top and stop 20 short of the bottom; a box from 100 to 500 gets
        // seven, at 140, 196 and so on to 476.
        for (double y = box.top() + 40; y < box.bottom() - 20; y += 56) {
            // The sine is 0 at the box's top and bottom and 1 at half height, so the spines keep
            // close to the bowed rib instead of standing in a straight column.
            const QPointF at(x + bow * std::sin(std::numbers::pi * (y - box.top()) / box.height()), y);
            // The test is on the spines' root alone, and the ribs still cross the face. An empty
            // rectangle contains no point, so a caller without a face gets all its spines.
            if (face.contains(at))
                continue;
            for (const double dx : { -1.0, 1.0 }) {
                QPainterPath tick(at);
                tick.lineTo(at + QPointF(dx * 10, -8));
                art::strokeLine(canvas, tick, spine, 3);
            }
        }
    }
}

void paintFlower(Canvas& canvas, QPointF at, double size)
{
    for (int i = 0; i < 5; ++i) {
        // Starting at minus a quarter turn puts the first petal straight up, as y grows downward;
        // the others follow 72 degrees apart. The petals reach past the centre, and the heart,
        // painted last, covers where they meet.
        const double a = 2 * std::numbers::pi * i / 5 - std::numbers::pi / 2;
        const QPointF c = at + QPointF(std::cos(a), std::sin(a)) * size * 0.9;
        art::paintShape(canvas, art::oval(c, size, size), petal, lineWidth * 0.6, art::flatShading);
    }
    art::paintShape(canvas, art::oval(at, size * 0.6, size * 0.6), heart, lineWidth * 0.6, art::flatShading);
}

const QPainterPath& tallShape()
{
    static const QPainterPath shape = art::superellipse({ middle, 300 }, 128, 200, 3);
    return shape;
}

void paintTall(Canvas& canvas)
{
    art::paintShape(canvas, tallShape(), green, lineWidth);
    constexpr std::array<double, 4> ribs { 176, 228, 292, 344 };
    paintRibsAndSpines(canvas, tallShape(), ribs, QRectF(140, 200, 240, 170));
    // The pot comes last because the body reaches below the rim's top edge at 430; the pot hides
    // that lower end with its ribs and spines.
    paintPot(canvas, 430, 300, 232, 584);
}

QPainterPath armShape()
{
    return art::taperedTube({ 118, 336 }, { 62, 346 }, { 70, 222 }, 30, 28);
}

void paintArm(Canvas& canvas)
{
    art::paintShape(canvas, armShape(), green, lineWidth);
    // One rib on the upright part of the arm. Its bow is still measured from the plant's middle,
    // so it curves outward, to the left.
    constexpr std::array<double, 1> ribs { 70 };
    paintRibsAndSpines(canvas, armShape(), ribs, QRectF());
}

void paintRound(Canvas& canvas)
{
    const QPainterPath body = art::superellipse({ middle, 300 }, 180, 165, 2.2);
    art::paintShape(canvas, body, green, lineWidth);
    constexpr std::array<double, 5> ribs { 130, 196, 260, 324, 390 };
    paintRibsAndSpines(canvas, body, ribs, QRectF(130, 250, 260, 150));
    paintPot(canvas, 436, 280, 220, 584);
}

}

PictureBook cactusPictures()
{
    PictureBook book;
    addBody(book, cactus::round, paintRound);
    addPiece(book, cactus::roundPieces[0], [](Canvas& c) { paintFlower(c, { middle, 140 }, 24); });
    addBody(book, cactus::tall, paintTall);
    addPiece(book, cactus::pieces[0], paintArm);
    addPiece(book, cactus::pieces[1], [](Canvas& c) {
        const CanvasSave saved(c);
        // Mirrors about the plant's middle: x is negated first and then shifted, so x becomes 2 *
        // middle - x and a point on the middle stays there. The ribs and spines are laid out
        // before the flip, so they bow outward on this side too.
        c.translate(2 * middle, 0);
        c.scale(-1, 1);
        paintArm(c);
    });
    addPiece(book, cactus::pieces[2], [](Canvas& c) { paintFlower(c, { 284, 92 }, 22); });
    return book;
}

}
