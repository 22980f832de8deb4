#pragma once

#include "toolkit/x11_echoes.h"

#include <QAbstractNativeEventFilter>
#include <QRect>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace pemmo {

// Moves and sizes a top-level X window straight on the server, and keeps the server's word
// of each such change (its ConfigureNotify) from Qt where asked: Qt would ask the server
// where the window is and how wide its frame is, four round trips that wake both its
// threads, for each frame of a window that moves with what it shows, while its owner
// knows where the window is. Where it can, the server is not even asked to send that word:
// receiving it woke both threads once a move.
class X11BoxMoves final : public QAbstractNativeEventFilter {
public:
    // Whether Qt hears that the window moved: it must, where the window may have gone to
    // another screen.
    enum class Tell : std::uint8_t { qt, nobody };

    X11BoxMoves(xcb_connection_t* connection, std::uint32_t window);
    ~X11BoxMoves() override;
    X11BoxMoves(const X11BoxMoves&) = delete;
    X11BoxMoves& operator=(const X11BoxMoves&) = delete;

    [[nodiscard]] std::uint32_t window() const { return m_window; }
    // Has the window cover `box` (screen device pixels); queued, for the caller to flush.
    void move(const QRect& box, Tell tell);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    // The events this connection selects on the window; none when the server did not say.
    std::optional<std::uint32_t> m_events;
    // The moves Qt is not told of, and the boxes they asked for: only the very box asked for
    // is kept from Qt, so a window manager that put the window elsewhere is still heard.
    X11Echoes<QRect> m_untold;
};

}
