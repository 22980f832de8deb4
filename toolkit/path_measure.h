#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

// Measures the first contour of a path by length: how long it is, and where a point
// a given distance along it lies and which way the contour runs there.
namespace pemmo {

struct PathPosition {
    QPointF point;
    QPointF tangent { 1.0, 0.0 }; // unit direction of travel

    bool operator==(const PathPosition&) const = default;
};

class PathMeasure {
public:
    PathMeasure() = default;
    explicit PathMeasure(const QPainterPath& path) { setPath(path); }

    // Flattens the first contour; keeps its buffers so re-measuring allocates nothing
    // once they have grown.
    void setPath(const QPainterPath& path);

    [[nodiscard]] double length() const { return m_lengths.empty() ? 0.0 : m_lengths.back(); }
    // Whether the contour ends where it began.
    [[nodiscard]] bool isClosed() const { return m_isClosed; }

    // The position at `distance` from the start, clamped to 0..length (NaN reads as 0).
    // An empty contour answers the origin (or its single point).
    [[nodiscard]] PathPosition positionAt(double distance) const;

private:
    void addLine(QPointF to);
    void addCubic(QPointF c1, QPointF c2, QPointF to);

    std::vector<QPointF> m_points; // flattened polyline
    std::vector<double> m_lengths; // length up to each point
    bool m_isClosed = false;
};

}
