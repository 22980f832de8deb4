/*
 * Sets which part of a window takes the pointer, and marks a window as one that stays on the desk.
 * Both work on the server through Qt's connection and do nothing when there is none. The input
 * shape leaves the painted outline alone: clicks outside it go to the windows below.
 */
#include "host/x11_input_shape.h"

#include "toolkit/x11_connection.h"

#include <QtMath>
#include <iterator>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

bool setX11InputShape(QWindow& window, const QRegion& area, X11Send send)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The window's own coordinates are in device pixels on X11.
    const qreal scale = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> shape;
    shape.reserve(static_cast<std::size_t>(area.rectCount()));
    for (const QRect& rect : area) {
        const QRect device(QPoint(qFloor(rect.left() * scale), qFloor(rect.top() * scale)),
            QSize(qCeil(rect.width() * scale), qCeil(rect.height() * scale)));
        // If no rectangle is left, the empty list is still sent, and the window then takes no
        // pointer input at all.
        if (device.isEmpty())
            continue;
        shape.push_back(xcb_rectangle_t {
            static_cast<std::int16_t>(device.x()),
            static_cast<std::int16_t>(device.y()),
            static_cast<std::uint16_t>(device.width()),
            static_cast<std::uint16_t>(device.height()),
        });
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
        static_cast<std::uint32_t>(shape.size()), shape.data());
    // Otherwise the request stays queued, to leave with a later flush of the connection.
    if (send == X11Send::now)
        xcb_flush(connection);
    return true;
}

void markX11DeskWindow(QWindow& window)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    // winId() creates the native window if there is none yet, so the properties can be set before
    // it is shown.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Read by the window manager when the window is mapped.
    const xcb_atom_t states[] = {
        x11Atom(connection, "_NET_WM_STATE_STICKY"),
        x11Atom(connection, "_NET_WM_STATE_ABOVE"),
        x11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        x11Atom(connection, "_NET_WM_STATE_SKIP_PAGER"),
    };
    // Replaces the whole list, so states set earlier on the window are lost unless named above.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
        std::size(states), states);
    // The window manager convention for a window on all desktops.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11Atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
        &allDesktops);
    xcb_flush(connection);
}

}
