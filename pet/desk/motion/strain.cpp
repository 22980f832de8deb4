/*
 * Sums a frame's stretches as vectors, then eases the kept strain towards that sum.
 */
#include "pet/desk/motion/strain.h"

#include "toolkit/numbers.h"

#include <cmath>

namespace pemmo {

namespace {

// Below this a contribution or a stretch is treated as none.
constexpr double tiny = 5e-4;
// Per-second rate at which the strain follows the frame's sum.
constexpr double followRate = 40.0;

}

void Strain::add(double m, double theta)
{
    if (!std::isfinite(m) || !std::isfinite(theta) || m == 0.0 || std::abs(m) < tiny || m <= -1.0)
        return;
    // Logarithms make inverse factors cancel: m = 1 and m = -.5 on one axis sum to 0.
    const double l = std::log1p(m);
    m_nextA += l * std::cos(2.0 * theta);
    m_nextB += l * std::sin(2.0 * theta);
}

void Strain::settle(double dt, double max)
{
    const double step = std::isfinite(dt) ? dt : 0.0;
    // A 10 ms frame closes .4 of the gap; from 25 ms on it closes fully, without overshooting.
    const double k = m_settled ? clampTo(followRate * step, 0.0, 1.0) : 1.0;
    m_settled = true;
    m_a += (m_nextA - m_a) * k;
    m_b += (m_nextB - m_b) * k;
    m_nextA = 0.0;
    m_nextB = 0.0;
    const double n = std::hypot(m_a, m_b);
    // `max` limits the logarithmic magnitude; scaling both parts alike keeps the axis.
    if (n > max && n > 0.0) {
        const double f = std::max(max, 0.0) / n;
        m_a *= f;
        m_b *= f;
    }
}

double Strain::stretch() const
{
    return std::exp(std::hypot(m_a, m_b)) - 1.0;
}

double Strain::axis() const
{
    if (std::hypot(m_a, m_b) <= tiny)
        return 0.0;
    return std::atan2(m_b, m_a) / 2.0;
}

}
