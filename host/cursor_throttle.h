#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>

namespace pemmo {

// Paces the cursor reports to the desk: only a cursor that moved since the last
// report, at most one per 40 ms, and at most one per 2 s while it is far from the pet.
class CursorThrottle {
public:
    static constexpr std::int64_t nearIntervalMs = 40;
    static constexpr std::int64_t farIntervalMs = 2000;
    // Points from the hot rectangle's centre beyond which the cursor is far.
    static constexpr double farDistance = 500;

    // Whether a report may go out now; when it may, it counts as sent.
    // Without a hot rectangle the cursor counts as near.
    bool admit(const QPointF& cursor, const QRectF& hotRect, std::int64_t nowMs);
    // Whether `cursor` is where the last report said it was.
    [[nodiscard]] bool isTold(const QPointF& cursor) const { return m_lastPoint == cursor; }

private:
    std::optional<std::int64_t> m_lastMs;
    std::optional<QPointF> m_lastPoint;
};

}
