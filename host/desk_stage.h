#pragma once

#include "host/cursor_throttle.h"
#include "host/desk_geometry.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

namespace pemmo {

class Clock;
class DeskNotices;
class ScreenSource;

// The desk window's place among the screens: the pet's hot rectangle, the window's
// frame, the screens in desk coordinates and the cursor reports.
class DeskStage {
public:
    // What the stage does to the real window, in screen coordinates; each may be left empty.
    struct Window {
        // The hot rectangle, and the shape within and around it that takes clicks, from its
        // top-left (none: all of the rectangle).
        std::function<void(const QRectF& screenRect, std::vector<QRectF> shape)> setHotRect;
        std::function<void(const QRectF& screenRect)> setFrame;
        std::function<QRectF()> frame;
        std::function<std::optional<QPointF>()> cursor;
    };

    enum class Tell : std::uint8_t { no, yes };

    DeskStage(const ScreenSource& screens, const Clock& clock, Window window, const DeskNotices& notices);

    // The desk as the screens are now.
    DeskGeometry geometry() const;
    // The last "hot" rectangle in screen coordinates; empty before the first.
    const QRectF& hotRect() const { return m_hotRect; }

    // The pet's tappable area; the cursor is looked at again at once.
    void setHot(const HotArea& area);
    void setWindow(const DeskRect& frame);
    // One rectangle per screen, the first screen first.
    std::vector<DeskRect> areaList() const;
    // Puts the window on the pet's screen (the one holding the window's centre, else
    // the first), then sends "screens" when asked to. Without screens nothing changes.
    void fitScreens(Tell tell);
    // Tells the desk where the cursor is, when it moved, paced by the throttle. False
    // while the desk has not been told this point (the throttle held it back).
    bool cursorMoved(const QPointF& screenPoint);

private:
    const ScreenSource& m_screens;
    const Clock& m_clock;
    Window m_window;
    const DeskNotices& m_notices;
    QRectF m_hotRect;
    CursorThrottle m_throttle;
};

}
