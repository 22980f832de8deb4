#pragma once

#include "pet/custom/shape_doc.h"

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace pemmo {

class Canvas;

// Paints a custom document's outlines, first to last, into a square.
class ShapePainter {
public:
    // The document's canvas is scaled to the rectangle's width.
    static void paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc);
    // The same, building every outline in the caller's scratch path.
    static void paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc, QPainterPath& scratch);
    // One shape as `paint` draws it, in the document's units.
    static void paintShape(Canvas& canvas, const CustomShape& shape, QPainterPath& scratch);
    // Where that paint may ink, in the rectangle's units, found from the outlines without
    // drawing: each outline's bounds, grown by half its stroke where it is stroked. None
    // where no shape has a point.
    [[nodiscard]] static std::optional<QRectF> inkBounds(const QRectF& rect, const ShapeDoc& doc, QPainterPath& scratch);
    // Where one shape inks, in the document's units; none for a shape without points.
    [[nodiscard]] static std::optional<QRectF> inkBounds(const CustomShape& shape, QPainterPath& scratch);

    // The closed outline of a shape: straight edges for a polygon or fewer than three
    // points, else a closed uniform Catmull-Rom curve through every point.
    [[nodiscard]] static QPainterPath pathOf(const CustomShape& shape);
    static void pathInto(QPainterPath& path, const CustomShape& shape);
};

}
