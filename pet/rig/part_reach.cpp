#include "pet/rig/part_reach.h"

#include "toolkit/canvas.h"

#include <algorithm>

namespace pemmo {

namespace {

// Device pixels of room for edges that round outward and a pet moved by less than the
// gate's half point since its whole paint.
constexpr double slackPx = 2;

}

bool PartReach::leavesOut(const void* part, const Canvas& canvas) const
{
    if (m_whole)
        return false;
    for (const Reach& reach : m_reaches) {
        if (reach.part == part) {
            const QRectF area = canvas.startTransform().mapRect(reach.area).adjusted(-slackPx, -slackPx, slackPx, slackPx);
            return !area.intersects(QRectF(canvas.deviceClipBounds()));
        }
    }
    return false;
}

void PartReach::note(const void* part, const Canvas& canvas, const QRect& drawn)
{
    if (!m_whole)
        return;
    auto it = std::find_if(m_reaches.begin(), m_reaches.end(), [part](const Reach& reach) { return reach.part == part; });
    // A part that drew nothing here (clipped away, or nothing to show) is never left out.
    if (drawn.isEmpty() || !canvas.startTransform().isInvertible()) {
        if (it != m_reaches.end())
            m_reaches.erase(it);
        return;
    }
    const QRectF area = canvas.startTransform().inverted().mapRect(QRectF(drawn));
    if (it != m_reaches.end())
        it->area = area;
    else
        m_reaches.push_back({ part, area });
}

}
