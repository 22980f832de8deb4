/*
 * Makes a cheaper copy of a document for drawing and measures how much outline a document holds.
 * drawnDoc caps stroke widths and thins long outlines in proportion to their size; DrawingWork::of
 * adds up what outlineLength reports for the shapes. The measure covers whichever document is
 * passed in, so gauging the reduced copy means passing drawnDoc's result.
 */
#include "pet/custom/drawn_doc.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Keeps `kept` of the outline's points, spread evenly along its list, the first included.
void thin(std::vector<QPointF>& points, std::size_t kept)
{
    const std::size_t count = points.size();
    if (kept >= count)
        return;
    // Works in place: with kept below count, the index read is never lower than the one written,
    // so no point is overwritten before it is read. Ten points thinned to four keep indices 0, 2,
    // 5 and 7.
    for (std::size_t i = 0; i < kept; ++i)
        points[i] = points[i * count / kept];
    points.resize(kept);
}

}

ShapeDoc drawnDoc(ShapeDoc doc)
{
    constexpr std::size_t fewestKept = 3;
    std::size_t points = 0;
    for (const CustomShape& shape : doc.shapes)
        points += shape.points.size();
    const double widest = doc.canvas * drawn_doc::widestStroke;
    for (CustomShape& shape : doc.shapes) {
        shape.strokeWidth = std::min(shape.strokeWidth, widest);
        if (points <= drawn_doc::mostPoints)
            continue;
        // Shares use the total counted before thinning: outlines of 3,000 and 1,096 points get
        // 1,500 and 548. The floor of three keeps a smooth outline curved, as fewer points are
        // traced straight.
        const std::size_t share = shape.points.size() * drawn_doc::mostPoints / points;
        thin(shape.points, std::max(share, fewestKept));
    }
    return doc;
}

double outlineLength(const CustomShape& shape)
{
    const std::vector<QPointF>& p = shape.points;
    const std::size_t n = p.size();
    const auto distance = [](QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
    double length = 0;
    // The wrap to the first point counts the closing edge, so two points 10 apart measure 20.
    if (n < 3 || shape.style == ShapeStyle::polygon) {
        for (std::size_t i = 0; i < n; ++i)
            length += distance(p[i], p[(i + 1) % n]);
    } else {
        // The control points ShapePainter::pathInto places between each point and the next.
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF& before = p[(i + n - 1) % n];
            const QPointF& from = p[i];
            const QPointF& to = p[(i + 1) % n];
            const QPointF& after = p[(i + 2) % n];
            const QPointF first = from + (to - before) / 6.0;
            const QPointF second = to - (after - from) / 6.0;
            length += distance(from, first) + distance(first, second) + distance(second, to);
        }
    }
    const bool stroked = shape.stroke && shape.strokeWidth > 0.0;
    return stroked ? 2 * length : length;
}

DrawingWork DrawingWork::of(const ShapeDoc& doc)
{
    DrawingWork work;
    if (doc.canvas <= 0)
        return work;
    for (const CustomShape& shape : doc.shapes) {
        const double length = outlineLength(shape) / doc.canvas;
        work.longest = std::max(work.longest, length);
        work.total += length;
    }
    return work;
}

}
