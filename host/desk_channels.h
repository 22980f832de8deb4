#pragma once

#include "host/cursor_throttle.h"
#include "host/desk_geometry.h"
#include "toolkit/method_channel.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

namespace pemmo {

class Clock;
class ScreenSource;

// The host's handlers of "pet/desk" and "pet/native" on the desk engine, and its
// reports to the desk. It answers the window's own methods ("hot", "window",
// "screens", "quit"); every other method answers not implemented, so the desk's
// defaults apply.
class DeskChannels {
public:
    // What the handlers do to the desk window; each may be left empty.
    struct WindowHooks {
        // The pet's tappable area, in screen coordinates.
        std::function<void(const QRectF& screenRect)> setHotRect;
        // The window's wanted frame, in screen coordinates; set before the reply goes.
        std::function<void(const QRectF& screenRect)> setFrame;
        std::function<void()> quit;
        // The cursor in screen coordinates, when known.
        std::function<std::optional<QPointF>()> cursor;
    };

    DeskChannels(BinaryMessenger& engine, const ScreenSource& screens, const Clock& clock, WindowHooks hooks);
    ~DeskChannels();
    DeskChannels(const DeskChannels&) = delete;
    DeskChannels& operator=(const DeskChannels&) = delete;

    // The last "hot" rectangle in screen coordinates; empty before the first.
    const QRectF& hotRect() const { return m_hotRect; }
    // The desk as the screens are now.
    DeskGeometry geometry() const;

    // Tells the desk where the cursor is, paced by the throttle.
    void cursorMoved(const QPointF& screenPoint);
    // Tells the desk the screens changed.
    void sendScreens();

private:
    void onDeskCall(const MethodCall& call, const MethodResponder& responder);
    void recheckCursor();

    MethodChannel m_desk;
    MethodChannel m_native;
    const ScreenSource& m_screens;
    const Clock& m_clock;
    WindowHooks m_hooks;
    QRectF m_hotRect;
    CursorThrottle m_throttle;
};

}
