/*
 * Counts acts with a token bucket that is refilled only when take() is called, from the time
 * passed since the last count.
 */
#include "host/call_budget.h"

#include <algorithm>

namespace pemmo {

CallBudget::CallBudget(int burst, std::int64_t refillMs)
    : m_burst(std::max(1, burst))
    , m_refillMs(std::max<std::int64_t>(1, refillMs))
    , m_left(m_burst)
{
}

bool CallBudget::take(std::int64_t nowMs)
{
    if (m_countedAtMs < 0 || nowMs < m_countedAtMs)
        m_countedAtMs = nowMs;
    const std::int64_t earned = (nowMs - m_countedAtMs) / m_refillMs;
    if (earned > 0) {
        m_left = static_cast<int>(std::min<std::int64_t>(m_burst, m_left + earned));
        // Moves on by whole refills so the remainder still counts: with a refill of 1000 ms, 2500
        // ms earn 2 and leave 500 toward the next.
        m_countedAtMs += earned * m_refillMs;
    }
    // A full budget earns nothing more by waiting.
    if (m_left == m_burst)
        m_countedAtMs = nowMs;
    if (m_left == 0)
        return false;
    --m_left;
    return true;
}

}
