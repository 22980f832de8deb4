/*
 * Measures wall time against monotonic time from the first and latest looks.
 */
#include "pet/desk/life/lived_clock.h"

#include <algorithm>
#include <cstdlib>

namespace pemmo {

void LivedClock::see(std::int64_t wallMs, std::int64_t monotonicMs, std::int64_t recordAgeMs)
{
    const Look look { monotonicMs, recordAgeMs, wallMs - monotonicMs };
    if (!m_first) {
        m_first = look;
        // The steady hour starts over at each jump; a shift of exactly 60 000 ms is none.
        m_steadySinceMs = monotonicMs;
    } else if (std::llabs(look.offsetMs - m_last.offsetMs) > jumpMs) {
        m_steadySinceMs = monotonicMs;
    }
    m_last = look;
}

std::int64_t LivedClock::vouchedAgeMs() const
{
    if (!m_first)
        return 0;
    // First age 10 days plus 2 run gives 12, or 11 if the records now say 11.
    const std::int64_t lived = m_first->recordAgeMs + std::max<std::int64_t>(0, m_last.monotonicMs - m_first->monotonicMs);
    return std::min(lived, m_last.recordAgeMs);
}

bool LivedClock::isSteady() const
{
    return m_first && m_last.monotonicMs - m_steadySinceMs >= steadyMs;
}

}
