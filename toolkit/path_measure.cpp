/*
 * Flattens a path's first contour into a polyline and keeps, for each point, the length travelled
 * up to it. The two vectors grow together, so an index means the same point in both, and the
 * lengths never decrease, which lets positionAt find a distance by binary search and interpolate
 * within one piece. Curves go through addLine too, as short chords.
 */
#include "toolkit/path_measure.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

}

void PathMeasure::setPath(const QPainterPath& path)
{
    m_points.clear();
    m_lengths.clear();
    m_isClosed = false;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A break would only leave the switch, so i is moved to count to end the loop.
            if (!m_points.empty())
                i = count; // the first contour ends here
            else {
                m_points.push_back(e);
                m_lengths.push_back(0.0);
            }
            break;
        case QPainterPath::LineToElement:
            addLine(e);
            break;
        case QPainterPath::CurveToElement:
            // A cubic takes three elements, its two control points and its end: one starting at i
            // = 3 uses 3 to 5, and the loop goes on at 6.
            if (i + 2 < count) {
                addCubic(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    m_isClosed = m_points.size() > 2 && m_points.front() == m_points.back();
}

void PathMeasure::addLine(QPointF to)
{
    if (m_points.empty()) {
        m_points.push_back(QPointF());
        m_lengths.push_back(0.0);
    }
    const double step = distance(m_points.back(), to);
    // Adding such a step would make every later length infinite or NaN.
    if (!std::isfinite(step))
        return;
    m_lengths.push_back(m_lengths.back() + step);
    m_points.push_back(to);
}

void PathMeasure::addCubic(QPointF c1, QPointF c2, QPointF to)
{
    const QPointF from = m_points.empty() ? QPointF() : m_points.back();
    // Chords fall short of a curve by about the square of their count; this many keeps a
    // quarter circle of radius 1000 within 0.01 px of its length and small curves finer still.
    const double hull = distance(from, c1) + distance(c1, c2) + distance(c2, to);
    // A hull of 100 gives 60 pieces; one of 1 is raised from 6 to 8, and one of 10000 held at 512.
    const int pieces = std::clamp(static_cast<int>(std::ceil(std::sqrt(std::max(hull, 0.0)) * 6.0)), 8, 512);
    // Starts at 1 because the start point is already stored or added by addLine; the last step has
    // t = 1 and lands on the curve's end.
    for (int k = 1; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        addLine(QPointF(a * from.x() + b * c1.x() + c * c2.x() + d * to.x(),
            a * from.y() + b * c1.y() + c * c2.y() + d * to.y()));
    }
}

PathPosition PathMeasure::positionAt(double distanceAlong) const
{
    if (m_points.empty())
        return {};
    if (m_points.size() == 1)
        return { m_points.front(), { 1.0, 0.0 } };
    const double d = std::clamp(std::isnan(distanceAlong) ? 0.0 : distanceAlong, 0.0, length());
    // The first piece whose end lies at or beyond d, skipping pieces of zero length.
    auto it = std::lower_bound(m_lengths.begin() + 1, m_lengths.end(), d);
    // With lengths 0, 3, 7 and d = 5 this gives 2: the piece spans 4 and t is 0.5.
    std::size_t end = std::min<std::size_t>(it - m_lengths.begin(), m_points.size() - 1);
    // Matters at the start: lengths 0, 0, 4 with d = 0 move on from 1 to 2, whose piece has a
    // direction.
    while (end + 1 < m_points.size() && m_lengths[end] <= m_lengths[end - 1])
        ++end;
    const double span = m_lengths[end] - m_lengths[end - 1];
    const QPointF a = m_points[end - 1];
    const QPointF b = m_points[end];
    if (span <= 0.0)
        return { b, { 1.0, 0.0 } };
    const double t = (d - m_lengths[end - 1]) / span;
    return { a + (b - a) * t, (b - a) / span };
}

}
