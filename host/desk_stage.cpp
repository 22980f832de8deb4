/*
 * Converts between desk and screen coordinates and passes the results to the window callbacks and
 * the desk's notices. The geometry is built anew from the screen source on each use, so a changed
 * screen layout needs no reset here. setHot() stores the hot rectangle that cursorMoved() hands to
 * the throttle, and then runs cursorMoved() itself so that the new area counts without waiting for
 * the pointer to move.
 */
#include "host/desk_stage.h"

#include "host/desk_notices.h"
#include "host/screen_source.h"
#include "toolkit/clock.h"

namespace pemmo {

DeskStage::DeskStage(const ScreenSource& screens, const Clock& clock, Window window, const DeskNotices& notices)
    : m_screens(screens)
    , m_clock(clock)
    , m_window(std::move(window))
    , m_notices(notices)
{
}

DeskGeometry DeskStage::geometry() const
{
    return DeskGeometry(m_screens.screens());
}

void DeskStage::setHot(const HotArea& area)
{
    m_hotRect = geometry().toScreen(area.rect);
    if (m_window.setHotRect) {
        std::vector<QRectF> shape;
        shape.reserve(area.shape.size());
        // The parts skip the geometry conversion because they are offsets from the hot rectangle's
        // top-left, not desk positions.
        for (const DeskRect& part : area.shape)
            shape.emplace_back(part.x, part.y, part.w, part.h);
        m_window.setHotRect(m_hotRect, std::move(shape));
    }
    if (!m_window.cursor)
        return;
    if (const std::optional<QPointF> cursor = m_window.cursor())
        cursorMoved(*cursor);
}

void DeskStage::setWindow(const DeskRect& frame)
{
    if (m_window.setFrame)
        m_window.setFrame(geometry().toScreen(frame));
}

std::vector<DeskRect> DeskStage::areaList() const
{
    return geometry().screenRects();
}

void DeskStage::fitScreens(Tell tell)
{
    const DeskGeometry desk = geometry();
    const std::vector<DeskRect> areas = desk.screenRects();
    if (areas.empty())
        return;
    if (m_window.setFrame) {
        // Without a frame callback the centre is (0, 0), so the screen holding that point is
        // chosen, else the first.
        const QPointF centre = m_window.frame ? m_window.frame().center() : QPointF();
        QRectF place = desk.toScreen(areas.front());
        for (const DeskRect& area : areas) {
            const QRectF onScreen = desk.toScreen(area);
            if (onScreen.contains(centre)) {
                place = onScreen;
                break;
            }
        }
        m_window.setFrame(place);
    }
    if (tell == Tell::yes)
        m_notices.screens(areas);
}

bool DeskStage::cursorMoved(const QPointF& screenPoint)
{
    if (m_throttle.admit(screenPoint, m_hotRect, m_clock.monotonicMs()))
        m_notices.mouse(geometry().toDesk(screenPoint));
    return m_throttle.isTold(screenPoint);
}

}
