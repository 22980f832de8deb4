#include "pet/desk/still.h"

#include <algorithm>

namespace pemmo {

Still::Still(std::size_t count)
    : m_limits(count, defaultLimit)
    , m_now(count, 0.0)
    , m_shown(count, 0.0)
{
}

bool Still::worth(std::uint64_t key, double dt, double x, double y)
{
    const double step = std::isfinite(dt) && dt > 0.0 ? dt : 0.0;
    const double before = m_elapsed;
    m_elapsed += step;

    // A NaN on either side compares false, so it never counts as a move.
    bool due = m_first || key != m_lastKey || std::abs(x - m_lastX) > moveLimit || std::abs(y - m_lastY) > moveLimit;
    if (!due) {
        for (std::size_t i = 0; i < m_now.size(); ++i) {
            if (std::abs(m_now[i] - m_shown[i]) > m_limits[i] * m_scale) {
                due = true;
                break;
            }
        }
    }
    if (!due && before + step < maxQuiet)
        return false;

    m_first = false;
    m_elapsed = 0.0;
    m_lastX = x;
    m_lastY = y;
    m_lastKey = key;
    std::copy(m_now.begin(), m_now.end(), m_shown.begin());
    return true;
}

}
