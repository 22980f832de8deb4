#include "pet/custom/shape_painter.h"

#include "toolkit/canvas.h"

#include <cmath>

namespace pemmo {

void ShapePainter::paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc)
{
    QPainterPath scratch;
    paint(canvas, rect, doc, scratch);
}

void ShapePainter::paint(Canvas& canvas, const QRectF& rect, const ShapeDoc& doc, QPainterPath& scratch)
{
    const double scale = rect.width() / doc.canvas;
    // A canvas of no size would scale without bound.
    if (!std::isfinite(scale))
        return;
    const CanvasSave saved(canvas);
    canvas.translate(rect.topLeft());
    canvas.scale(scale, scale);
    for (const CustomShape& shape : doc.shapes) {
        pathInto(scratch, shape);
        canvas.drawPath(scratch, Paint::fill(shape.fill));
        if (shape.stroke && shape.strokeWidth > 0.0) {
            canvas.drawPath(scratch, Paint::stroke(*shape.stroke, shape.strokeWidth, StrokeCap::butt, StrokeJoin::round));
        }
    }
}

QPainterPath ShapePainter::pathOf(const CustomShape& shape)
{
    QPainterPath path;
    pathInto(path, shape);
    return path;
}

void ShapePainter::pathInto(QPainterPath& path, const CustomShape& shape)
{
    path.clear();
    const std::vector<QPointF>& p = shape.points;
    const std::size_t n = p.size();
    if (n == 0)
        return;
    path.moveTo(p[0]);
    if (n < 3 || shape.style == ShapeStyle::polygon) {
        for (std::size_t i = 1; i < n; ++i)
            path.lineTo(p[i]);
        path.closeSubpath();
        return;
    }
    // Catmull-Rom through every point as cubic Béziers: the tangent at a point is a
    // sixth of the chord between its neighbours on either side.
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& before = p[(i + n - 1) % n];
        const QPointF& from = p[i];
        const QPointF& to = p[(i + 1) % n];
        const QPointF& after = p[(i + 2) % n];
        path.cubicTo(from + (to - before) / 6.0, to - (after - from) / 6.0, to);
    }
    path.closeSubpath();
}

}
