// The bumblebees: a round yellow body with dark bands, antennae with round tips, clear
// wings, and short arms and legs: a warm mid brown, so they show on a dark desktop.

#include "paint_kit.h"
#include "picture_book.h"

#include "pet/style/pictures/bumble.h"
#include "toolkit/canvas.h"

#include <array>

namespace pemmo {

namespace {

using bumble::middle;

constexpr art::Palette fuzz { .light = 0xFFFFF3A0, .base = 0xFFFFCC2E, .shade = 0xFFE0961A, .line = 0xFF2A1C0A };
constexpr art::Palette honey { .light = 0xFFFFE6A0, .base = 0xFFF6B02A, .shade = 0xFFC87A14, .line = 0xFF2A1C0A };
constexpr art::Palette limb { .light = 0xFFC8A884, .base = 0xFF8E6C4C, .shade = 0xFF6E5038, .line = 0xFF2A1C0A };
// The fills carry alpha (0xD9, 0xA6 and 0x99 in the top byte), so what lies behind a wing shows
// through it; the line colour is opaque here and is thinned where the wing is drawn.
constexpr art::Palette glass { .light = 0xD9FFFFFF, .base = 0xA6DDEEFF, .shade = 0x99A6C6EE, .line = 0xFF2A1C0A };
constexpr Argb band = 0xFF2E2218;
constexpr double lineWidth = 7;

const QPainterPath& bodyShape()
{
    static const QPainterPath shape = art::superellipse({ middle, 318 }, 170, 158, 2.1);
    return shape;
}

void paintBody(Canvas& canvas, const art::Palette& palette)
{
    art::fillShaded(canvas, bodyShape(), palette);
    {
        // The clip must end with this block: the outline stroked afterwards straddles the body's
        // edge, and under the clip it would lose its outer half.
        const CanvasSave saved(canvas);
        canvas.clipPath(bodyShape());
        // Here `y` is the height of a band's two ends; its middle hangs 34 lower, so the band at
        // 402 passes through 436. The ends are set 368 apart, wider than the body, and the clip
        // trims them to its curve.
        for (const auto& [y, width] : std::array<std::pair<double, double>, 2> { { { 402, 36 }, { 456, 32 } } }) {
            const std::array<QPointF, 3> arc { { { 96, y }, { middle, y + 34 }, { 464, y } } };
            canvas.drawPath(art::smoothOpen(arc), Paint::stroke(band, width, StrokeCap::round));
        }
    }
    art::strokeLine(canvas, bodyShape(), palette.line, lineWidth);
}

void paintAntenna(Canvas& canvas)
{
    const std::array<QPointF, 3> stalk { { { 250, 188 }, { 236, 112 }, { 198, 60 } } };
    // A wider dark stroke under the 10 wide brown one makes the outline: 10 + 4.2 leaves 2.1
    // showing along both sides. The tip goes on last and covers the stalk's end.
    art::strokeLine(canvas, art::smoothOpen(stalk), limb.line, 10 + lineWidth * 0.6);
    art::strokeLine(canvas, art::smoothOpen(stalk), limb.base, 10);
    art::paintShape(canvas, art::oval({ 196, 56 }, 18, 18), limb, lineWidth * 0.6);
}

QPainterPath wingShape()
{
    const std::array<QPointF, 6> outline { { { 182, 242 }, { 150, 160 }, { 92, 108 }, { 40, 120 }, { 48, 188 }, { 118, 236 } } };
    return art::smoothClosed(outline);
}

void paintWing(Canvas& canvas)
{
    const QPainterPath shape = wingShape();
    art::fillShaded(canvas, shape, glass, { .core = 0.4, .rim = 0.4, .sheen = 0.5, .depth = 0.2 });
    const std::array<QPointF, 3> vein { { { 172, 234 }, { 118, 182 }, { 66, 142 } } };
    art::strokeLine(canvas, art::smoothOpen(vein), 0x662A1C0A, 3);
    art::strokeLine(canvas, shape, withAlpha(glass.line, 200), lineWidth * 0.7);
}

void paintArm(Canvas& canvas)
{
    art::paintShape(canvas, art::capsule({ 140, 370 }, { 100, 420 }, 16, 18), limb, lineWidth * 0.6);
}

void paintLeg(Canvas& canvas)
{
    // Leg and foot are united into one path before painting, so the outline runs round both with
    // no line across the joint.
    art::paintShape(canvas, art::capsule({ 222, 450 }, { 214, 496 }, 14, 14).united(art::oval({ 208, 504 }, 24, 14)),
        limb, lineWidth * 0.6);
}

// The round bee of one picture: honey-coloured, bigger wings, no arms or legs showing.
void paintWhole(Canvas& canvas)
{
    // Wings and antennae go down before the body, which then hides their roots.
    paintBothSides(canvas, middle, [](Canvas& c) {
        const CanvasSave saved(c);
        // Scales the wing about its root at (176, 238), which stays put while the rest grows away
        // from it: the outline point (40, 120) lands at (19.6, 102.3).
        c.translate(176, 238);
        c.scale(1.15);
        c.translate(-176, -238);
        paintWing(c);
    });
    paintBothSides(canvas, middle, paintAntenna);
    paintBody(canvas, honey);
}

}

PictureBook bumblePictures()
{
    PictureBook book;
    addBody(book, bumble::whole, paintWhole);
    addBody(book, bumble::bare, [](Canvas& c) { paintBody(c, fuzz); });
    // The order must follow `bumble::pieces`, which holds left and right pieces in pairs: piece 5
    // takes `left[2]`, the leg, and being odd is mirrored. Four painters serve eight pieces at
    // most.
    const std::array<Painting, 4> left { paintWing, paintAntenna, paintLeg, paintArm };
    for (std::size_t i = 0; i < bumble::pieces.size(); ++i) {
        const Painting& paint = left[i / 2];
        addPiece(book, bumble::pieces[i], i % 2 == 0 ? paint : twinOf(middle, paint));
    }
    return book;
}

}
