#include "pet/style/limb_bend.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The quintic smootherstep and its first two derivatives: no jump in the turn or its
// first two derivatives.
constexpr double smootherstep(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

constexpr double slope(double t)
{
    return 30 * t * t * (1 - t) * (1 - t);
}

constexpr double slopeChange(double t)
{
    return 60 * t * (1 - t) * (1 - 2 * t);
}

// The bent axis is the polar curve r = s, phi = bent x smootherstep(s / length). With
// a = bent t slope(t), its curvature x length is
//   bent (slope + (slope + t slopeChange) / (1 + a^2)) / sqrt(1 + a^2)
// (the polar curve's curvature), which lies between bent (slope + t slopeChange) and
// bent max(slope, 2 slope + t slopeChange) whatever the bend. So the curvature toward the
// turn is at most towardTurn x bent / length, and away from it (near the end, where the
// axis straightens to the whole angle) at most awayFromTurn x bent / length.
struct CurvatureBounds {
    double towardTurn = 0;
    double awayFromTurn = 0;
};

constexpr CurvatureBounds curvatureBounds()
{
    constexpr int samples = 4096;
    CurvatureBounds bounds;
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const double curving = slope(t) + t * slopeChange(t);
        bounds.towardTurn = std::max({ bounds.towardTurn, slope(t), slope(t) + curving });
        bounds.awayFromTurn = std::max(bounds.awayFromTurn, -curving);
    }
    return bounds;
}

// About 4.63 and 4.08.
constexpr CurvatureBounds curvature = curvatureBounds();

QPointF turnedBy(QPointF point, double c, double s)
{
    return { point.x() * c - point.y() * s, point.x() * s + point.y() * c };
}

}

LimbBend::LimbBend(QPointF axis, double angle, Reach reach)
{
    m_length = std::hypot(axis.x(), axis.y());
    if (!(m_length > 0) || !std::isfinite(angle)) {
        m_turned = std::isfinite(angle) ? angle : 0.0;
    } else {
        m_along = axis / m_length;
        m_across = QPointF(-m_along.y(), m_along.x());
        m_bent = bentOf(axis, angle, reach);
        m_turned = angle - m_bent;
    }
    m_cos = std::cos(m_turned);
    m_sin = std::sin(m_turned);
}

double LimbBend::bentOf(QPointF axis, double angle, Reach reach)
{
    const double length = std::hypot(axis.x(), axis.y());
    if (!(length > 0) || !std::isfinite(angle))
        return 0;
    // A point d across on the side the axis curves toward is squeezed along by
    // 1 - d x curvature; it keeps innerKept of its length.
    double tightest = std::abs(angle);
    if (reach.inner > 0)
        tightest = std::min(tightest, (1 - innerKept) * length / (curvature.towardTurn * reach.inner));
    if (reach.outer > 0)
        tightest = std::min(tightest, (1 - innerKept) * length / (curvature.awayFromTurn * reach.outer));
    return std::clamp(angle, -tightest, tightest);
}

QPointF LimbBend::map(QPointF point) const
{
    QPointF bent = point;
    const double s = QPointF::dotProduct(point, m_along);
    if (m_bent != 0 && s > 0) {
        const double d = QPointF::dotProduct(point, m_across);
        const double t = std::min(s / m_length, 1.0);
        // In the axis's frame: the axis's point s along turned about the hinge, and the
        // slice through it square to the bent axis, whose direction there is (1, a) turned.
        const double turn = m_bent * smootherstep(t);
        const double a = m_bent * t * slope(t);
        const double norm = std::hypot(1.0, a);
        const QPointF local = turnedBy(QPointF(s - d * a / norm, d / norm), std::cos(turn), std::sin(turn));
        bent = m_along * local.x() + m_across * local.y();
    }
    return m_turned != 0 ? turnedBy(bent, m_cos, m_sin) : bent;
}

}
