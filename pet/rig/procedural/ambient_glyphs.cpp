/*
 * Builds each glyph from proportions of its size. The Z and the notes are gathered in the caller's
 * path and drawn in one call, so a translucent colour does not darken at overlaps. The bubble
 * takes several draws, so it goes through a layer that the closing restore lays down.
 */
#include "pet/rig/procedural/ambient_glyphs.h"

#include "toolkit/canvas.h"

#include <QRectF>

namespace pemmo {

namespace {

void addHead(QPainterPath& path, double d, double g)
{
    path.addEllipse(QPointF(d, 0.55 * g), 0.4 * g, 0.3 * g);
}

// Spans 0.3 to 0.43 of the size right of `d`, overlapping the head's right edge at 0.4 so the two
// join.
void addStem(QPainterPath& path, double d, double g)
{
    path.addRect(QRectF(d + 0.3 * g, -0.7 * g, 0.13 * g, 1.3 * g));
}

}

void drawZ(Canvas& canvas, QPainterPath& scratch, double size, Argb colour)
{
    const double h = size / 2;
    scratch.clear();
    scratch.moveTo(-h, -h);
    scratch.lineTo(h, -h);
    scratch.lineTo(-h, h);
    scratch.lineTo(h, h);
    canvas.drawPath(scratch, Paint::stroke(colour, 0.22 * size, StrokeCap::round, StrokeJoin::round));
}

void drawNote(Canvas& canvas, QPainterPath& scratch, int index, double size, Argb colour)
{
    const double g = size;
    scratch.clear();
    // Ellipses and rectangles both run clockwise, so the winding rule joins them.
    scratch.setFillRule(Qt::WindingFill);
    // The remainder keeps the index's sign, so it is shifted into 0 to 2: -1 becomes 2, the beamed
    // pair.
    switch (((index % 3) + 3) % 3) {
    case 0:
        addHead(scratch, 0, g);
        addStem(scratch, 0, g);
        scratch.addRect(QRectF(0.3 * g, -0.7 * g, 0.5 * g, 0.16 * g));
        break;
    case 1:
        addHead(scratch, 0, g);
        addStem(scratch, 0, g);
        break;
    default:
        addHead(scratch, -0.55 * g, g);
        addStem(scratch, -0.55 * g, g);
        addHead(scratch, 0.25 * g, g);
        addStem(scratch, 0.25 * g, g);
        // The beam starts at the left stem's outer edge (-0.55 + 0.3 = -0.25) and ends at 0.73,
        // just past the right stem's 0.68.
        scratch.addRect(QRectF(-0.25 * g, -0.7 * g, 0.98 * g, 0.17 * g));
        break;
    }
    canvas.drawPath(scratch, Paint::fill(colour));
}

void drawSpoken(Canvas& canvas, QPainterPath& scratch, int index, double size, Argb colour)
{
    const double b = 0.82 * size;
    const double x = size * (index % 2 != 0 ? 0.95 : 1.25);
    // Drawn opaque in a layer faded as a whole, so the tail and the box do not overlap
    // darker and the dots punch through to what lies behind.
    canvas.saveLayer(QRectF(-x, -1.5 * b, 2 * x, 3 * b), alphaOf(colour) / 255.0);
    const Argb solid = withAlpha(colour, 255);
    canvas.drawRoundedRect(QRectF(-x / 2, -b / 2, x, b), 0.44 * b, 0.44 * b, Paint::fill(solid));
    scratch.clear();
    // Both ends of the tail's root lie above the box's bottom edge at 0.5 b, so no gap shows
    // between them.
    scratch.moveTo(-0.1 * x, 0.4 * b);
    scratch.lineTo(-0.3 * x, 0.86 * b);
    scratch.lineTo(0.06 * x, 0.44 * b);
    scratch.closeSubpath();
    canvas.drawPath(scratch, Paint::fill(solid));
    // Only the alpha counts in this blend: opaque black clears the layer fully, whatever the
    // bubble's colour.
    const Paint punch { .color = 0xFF000000, .blend = BlendMode::dstOut };
    for (const double dx : { -0.26 * x, 0.0, 0.26 * x })
        canvas.drawCircle(QPointF(dx, 0), 0.11 * b, punch);
    canvas.restore();
}

}
