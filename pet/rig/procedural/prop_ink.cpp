/*
 * Paints a shape in two passes, ink and then colour, so the outline adds w outside the given size
 * and leaves the coloured part whole.
 */
#include "pet/rig/procedural/prop_ink.h"

#include "toolkit/canvas.h"

namespace pemmo {

void paintInked(Canvas& canvas, const QPainterPath& path, Argb colour, double w)
{
    canvas.drawPath(path, Paint::stroke(propInk, 2 * w, StrokeCap::butt, StrokeJoin::round));
    canvas.drawPath(path, Paint::fill(colour));
}

void paintInkedCircle(Canvas& canvas, QPointF centre, Argb colour, double r, double w)
{
    canvas.drawCircle(centre, r + w, Paint::fill(propInk));
    canvas.drawCircle(centre, r, Paint::fill(colour));
}

}
