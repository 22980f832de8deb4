#include "host/cursor_throttle.h"

#include <cmath>

namespace pemmo {

bool CursorThrottle::admit(const QPointF& cursor, const QRectF& hotRect, std::int64_t nowMs)
{
    // A resting cursor is told once; repeating it would keep the pet staring at it.
    if (m_lastPoint && *m_lastPoint == cursor)
        return false;
    const QPointF offset = cursor - hotRect.center();
    const bool isFar = !hotRect.isEmpty() && std::hypot(offset.x(), offset.y()) > farDistance;
    const std::int64_t interval = isFar ? farIntervalMs : nearIntervalMs;
    if (m_lastMs && nowMs - *m_lastMs < interval)
        return false;
    m_lastMs = nowMs;
    m_lastPoint = cursor;
    return true;
}

}
