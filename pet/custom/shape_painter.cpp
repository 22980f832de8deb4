#include "pet/custom/shape_painter.h"

#include "toolkit/canvas.h"

#include <algorithm>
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
    for (const CustomShape& shape : doc.shapes)
        paintShape(canvas, shape, scratch);
}

void ShapePainter::paintShape(Canvas& canvas, const CustomShape& shape, QPainterPath& scratch)
{
    pathInto(scratch, shape);
    canvas.drawPath(scratch, Paint::fill(shape.fill));
    if (shape.stroke && shape.strokeWidth > 0.0)
        canvas.drawPath(scratch, Paint::stroke(*shape.stroke, shape.strokeWidth, StrokeCap::butt, StrokeJoin::round));
}

std::optional<QRectF> ShapePainter::inkBounds(const QRectF& rect, const ShapeDoc& doc, QPainterPath& scratch)
{
    const double scale = rect.width() / doc.canvas;
    if (!std::isfinite(scale))
        return std::nullopt;
    std::optional<QRectF> ink;
    for (const CustomShape& shape : doc.shapes) {
        const std::optional<QRectF> box = inkBounds(shape, scratch);
        if (!box)
            continue;
        // QRectF::united skips a box of no area, which a stroked line still inks.
        ink = ink ? QRectF(QPointF(std::min(ink->left(), box->left()), std::min(ink->top(), box->top())),
                        QPointF(std::max(ink->right(), box->right()), std::max(ink->bottom(), box->bottom())))
                  : *box;
    }
    if (!ink)
        return std::nullopt;
    return QRectF(rect.topLeft() + ink->topLeft() * scale, ink->size() * scale);
}

std::optional<QRectF> ShapePainter::inkBounds(const CustomShape& shape, QPainterPath& scratch)
{
    if (shape.points.empty())
        return std::nullopt;
    pathInto(scratch, shape);
    // The exact bounds of the curves; a stroke with round joins reaches half its width
    // beyond them, no further.
    const double grown = shape.stroke && shape.strokeWidth > 0.0 ? shape.strokeWidth / 2 : 0.0;
    return scratch.boundingRect().adjusted(-grown, -grown, grown, grown);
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
