#include "pet/style/limb_bend.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// The steepest slope of the smootherstep, at its middle: 30 t^2 (1 - t)^2 at t = 1/2.
constexpr double steepest = 30.0 / 16.0;

// The quintic smootherstep: no jump in the turn or its first two derivatives.
double smootherstep(double t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

QPointF turnedBy(QPointF point, double c, double s)
{
    return { point.x() * c - point.y() * s, point.x() * s + point.y() * c };
}

}

LimbBend::LimbBend(QPointF axis, double angle, double inner)
{
    m_length = std::hypot(axis.x(), axis.y());
    if (!(m_length > 0) || !std::isfinite(angle)) {
        m_turned = std::isfinite(angle) ? angle : 0.0;
    } else {
        m_along = axis / m_length;
        m_across = QPointF(-m_along.y(), m_along.x());
        m_bent = bentOf(axis, angle, inner);
        m_turned = angle - m_bent;
        // The bent axis, step by step along the direction at each step's middle.
        const double step = m_length / steps;
        for (int i = 1; i <= steps; ++i)
            m_axis[static_cast<std::size_t>(i)]
                = m_axis[static_cast<std::size_t>(i - 1)] + along(turnAt((i - 0.5) * step)) * step;
    }
    m_cos = std::cos(m_turned);
    m_sin = std::sin(m_turned);
}

double LimbBend::bentOf(QPointF axis, double angle, double inner)
{
    const double length = std::hypot(axis.x(), axis.y());
    if (!(length > 0) || !std::isfinite(angle))
        return 0;
    // The bent axis's curvature is the angle x smootherstep's slope / length; a point
    // `inner` across on the inside is squeezed along by 1 - inner x curvature.
    const double tightest = inner > 0 ? (1 - innerKept) * length / (steepest * inner) : angle;
    return std::clamp(angle, -std::abs(tightest), std::abs(tightest));
}

double LimbBend::turnAt(double s) const
{
    return m_bent * smootherstep(std::clamp(s / m_length, 0.0, 1.0));
}

QPointF LimbBend::along(double angle) const
{
    return turnedBy(m_along, std::cos(angle), std::sin(angle));
}

QPointF LimbBend::map(QPointF point) const
{
    QPointF bent = point;
    const double s = QPointF::dotProduct(point, m_along);
    if (m_bent != 0 && s > 0) {
        const double d = QPointF::dotProduct(point, m_across);
        const double step = m_length / steps;
        const int i = std::min(static_cast<int>(s / step), steps);
        const double from = i * step;
        // Along the axis to the point's slice, then across the slice, square to the axis.
        const QPointF onAxis = m_axis[static_cast<std::size_t>(i)]
            + along(turnAt(std::min((from + s) / 2, m_length))) * (s - from);
        const double turn = turnAt(s);
        bent = onAxis + turnedBy(m_across, std::cos(turn), std::sin(turn)) * d;
    }
    return m_turned != 0 ? turnedBy(bent, m_cos, m_sin) : bent;
}

}
