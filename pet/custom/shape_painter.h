#pragma once

#include "pet/custom/shape_doc.h"

#include <QPainterPath>
#include <QRectF>

namespace pemmo {

class Canvas;

// Paints a custom document's outlines, first to last, into a square.
class ShapePainter {
public:
    // The document's canvas is scaled to the rectangle's width.
    static void paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc);
    // The same, building every outline in the caller's scratch path.
    static void paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc, QPainterPath& scratch);

    // The closed outline of a shape: straight edges for a polygon or fewer than three
    // points, else a closed uniform Catmull-Rom curve through every point.
    [[nodiscard]] static QPainterPath pathOf(const CustomShape& shape);
    static void pathInto(QPainterPath& path, const CustomShape& shape);
};

}
