/*
 * Compares the current values with those last shown to decide on a repaint, and extrapolates their
 * motion to tell when the next is due. `step` turns the values in `m_now` into speeds and then
 * copies them to `m_before`, so a frame's values must be written before `step` or `worth` runs,
 * and just one of the two belongs to a frame. `dueInS` only reads what those steps left behind.
 */
#include "pet/desk/still.h"

#include <algorithm>

namespace pemmo {

namespace {

// The first time t > 0 at which d + v t + a t² / 2 reaches `limit` away from zero, or
// `longest` when not before it.
double crossing(double d, double v, double a, double limit, double longest)
{
    double earliest = longest;
    for (const double edge : { limit, -limit }) {
        // a t² / 2 + v t + (d - edge) = 0
        const double c = d - edge;
        // Dividing by a near-zero acceleration would blow up, so the motion is taken as a straight
        // line: d = 0, v = 0.003 and an edge at 0.0015 give t = 0.5 s.
        if (std::abs(a) < 1e-12) {
            if (v != 0) {
                const double t = -c / v;
                if (t > 0)
                    earliest = std::min(earliest, t);
            }
            continue;
        }
        const double disc = v * v - 2 * a * c;
        // No real root means the motion turns back before this edge.
        if (disc < 0)
            continue;
        const double root = std::sqrt(disc);
        for (const double t : { (-v - root) / a, (-v + root) / a }) {
            if (t > 0)
                earliest = std::min(earliest, t);
        }
    }
    return earliest;
}

}

Still::Still(std::size_t count)
    : m_limits(count, defaultLimit)
    , m_now(count, 0.0)
    , m_shown(count, 0.0)
    , m_before(count, 0.0)
    , m_speed(count, 0.0)
    , m_speedBefore(count, 0.0)
{
}

void Still::step(double dt)
{
    const double step = std::isfinite(dt) && dt > 0.0 ? dt : 0.0;
    m_elapsed += step;
    // A frame without time keeps the old speeds and `m_step`, since dividing by it has no meaning,
    // but `m_before` still moves on below.
    if (step > 0) {
        for (std::size_t i = 0; i < m_now.size(); ++i) {
            const double speed = (m_now[i] - m_before[i]) / step;
            m_speedBefore[i] = m_speed[i];
            m_speed[i] = std::isfinite(speed) ? speed : 0.0;
        }
        m_step = step;
    }
    std::copy(m_now.begin(), m_now.end(), m_before.begin());
}

bool Still::beyond(std::size_t i, double share) const
{
    return i < m_now.size() && std::abs(m_now[i] - m_shown[i]) > m_limits[i] * m_scale * share;
}

bool Still::beyondAt(std::span<const double> values) const
{
    for (std::size_t i = 0; i < std::min(values.size(), m_shown.size()); ++i) {
        if (std::abs(values[i] - m_shown[i]) > m_limits[i] * m_scale)
            return true;
    }
    return false;
}

void Still::show(std::size_t i)
{
    if (i < m_now.size())
        m_shown[i] = m_now[i];
}

bool Still::worth(std::uint64_t key, double dt)
{
    // Runs before any decision, so that the speeds stay current on frames that are not repainted
    // too.
    step(dt);

    bool due = keyChanged(key);
    for (std::size_t i = 0; i < m_now.size() && !due; ++i)
        due = beyond(i);
    if (!due)
        return false;
    showAll(key);
    return true;
}

void Still::showAll(std::uint64_t key)
{
    m_first = false;
    m_elapsed = 0.0;
    m_lastKey = key;
    std::copy(m_now.begin(), m_now.end(), m_shown.begin());
}

double Still::dueInS(double longest, std::size_t from) const
{
    double due = longest;
    for (std::size_t i = from; i < m_now.size(); ++i) {
        const double v = m_speed[i];
        const double limit = m_limits[i] * m_scale;
        // A value at rest over both frames, or one with an endless limit, sets no date.
        if ((v == 0 && m_speedBefore[i] == 0) || !std::isfinite(limit))
            continue;
        const double d = m_now[i] - m_shown[i];
        const double a = m_step > 0 ? (v - m_speedBefore[i]) / m_step : 0.0;
        if (!std::isfinite(d) || !std::isfinite(a))
            continue;
        due = std::min(due, crossing(d, v, a, limit, due));
    }
    return std::max(due, 0.0);
}

}
