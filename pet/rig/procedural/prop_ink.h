#pragma once

#include "toolkit/argb.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The inked look of props, keepsakes and the wish bubble: flat fills inside a dark outline.
namespace pemmo {

class Canvas;

inline constexpr Argb propInk = 0xFF2E2A33;

// Strokes the path in ink at 2w with round joins, then fills it: the fill covers the inner
// half of the stroke, so the outline shows w wide.
void paintInked(Canvas& canvas, const QPainterPath& path, Argb colour, double w);
// A disc of radius r + w in ink under a disc of radius r in the colour.
void paintInkedCircle(Canvas& canvas, QPointF centre, Argb colour, double r, double w);

// The box of the given size centred on a point.
inline QRectF boxAround(QPointF centre, double width, double height)
{
    return { centre.x() - width / 2, centre.y() - height / 2, width, height };
}

inline QRectF circleBox(QPointF centre, double r)
{
    return boxAround(centre, 2 * r, 2 * r);
}

// Empties a kept path for the next shape; overlapping pieces of one shape fill as their union.
inline QPainterPath& cleared(QPainterPath& path)
{
    path.clear();
    path.setFillRule(Qt::WindingFill);
    return path;
}

}
