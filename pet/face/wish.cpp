/*
 * Tracks a want from when it began to when its wish is shown, answered or closed.
 */
#include "pet/face/wish.h"

namespace pemmo {

void Wish::hold(std::optional<Want> want, std::int64_t nowMs)
{
    m_want = want;
    // Dropping or answering a want leaves m_lastWant alone, so the same want held again keeps its
    // old start.
    if (m_want != m_lastWant) {
        m_lastWant = m_want;
        m_sinceMs = nowMs;
    }
}

void Wish::answered(std::int64_t nowMs)
{
    m_want.reset();
    m_askedAtMs = nowMs;
}

void Wish::ask(std::int64_t nowMs)
{
    m_askedAtMs = nowMs;
    m_open = true;
    m_asked = m_want;
}

std::optional<Want> Wish::close()
{
    if (!m_open || !m_asked)
        return std::nullopt;
    m_open = false;
    return m_asked;
}

bool Wish::mayAsk(std::int64_t nowMs) const
{
    // An ask or an answer later than the want's start blocks it until a different want, or none,
    // is held.
    return nowMs - m_sinceMs <= askLastsMs && m_askedAtMs < m_sinceMs && nowMs - m_retryFromMs > askRetryMs;
}

bool Wish::isAnswerable() const
{
    return m_asked == Want::attention || m_asked == Want::play;
}

bool Wish::quietGranted(std::int64_t nowMs, std::int64_t touchedMs) const
{
    const bool quietWant = m_want == Want::rest || m_want == Want::quiet;
    return quietWant && m_open && m_asked == m_want && touchedMs < m_askedAtMs
        && nowMs - m_askedAtMs > quietGrantedAfterMs;
}

}
