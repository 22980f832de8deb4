/*
 * Converts between screen coordinates and desk coordinates, whose origin is the top-left corner of
 * all desk parts joined. The constructor computes that joined area once, and the conversions only
 * add or subtract its corner. With no screens the area stays at 0, 0, so points pass through
 * unchanged.
 */
#include "host/desk_geometry.h"

#include <algorithm>

namespace pemmo {

DeskGeometry::DeskGeometry(std::vector<ScreenArea> screens)
    : m_screens(std::move(screens))
{
    bool first = true;
    for (const ScreenArea& screen : m_screens) {
        const QRectF part = deskPart(screen);
        m_deskArea = first ? part : m_deskArea.united(part);
        first = false;
    }
}

// With a frame from 0 to 1080 and an available top of 32, the part starts at 32 and is 1048 high.
QRectF DeskGeometry::deskPart(const ScreenArea& screen)
{
    // A panel that reaches below the frame (a broken report) leaves no height, not a negative one.
    const qreal top = std::clamp(screen.available.top(), screen.frame.top(), screen.frame.bottom());
    return { screen.frame.left(), top, screen.frame.width(), screen.frame.bottom() - top };
}

QRectF DeskGeometry::toScreen(const DeskRect& rect) const
{
    return { rect.x + m_deskArea.left(), rect.y + m_deskArea.top(), rect.w, rect.h };
}

// With the area's corner at (-1920, 0), the screen point (100, 50) becomes (2020, 50).
DeskPoint DeskGeometry::toDesk(const QPointF& screenPoint) const
{
    return { screenPoint.x() - m_deskArea.left(), screenPoint.y() - m_deskArea.top() };
}

std::vector<DeskRect> DeskGeometry::screenRects() const
{
    std::vector<DeskRect> rects;
    rects.reserve(m_screens.size());
    for (const ScreenArea& screen : m_screens) {
        const QRectF part = deskPart(screen);
        rects.push_back({ part.left() - m_deskArea.left(), part.top() - m_deskArea.top(), part.width(), part.height() });
    }
    return rects;
}

}
