/*
 * Cuts a window's visible outline on the X server through the Shape extension, or takes the cut
 * away. Both functions use Qt's own connection and flush it, so the request leaves at once instead
 * of waiting in the buffer.
 */
#include "host/x11_bounding_shape.h"

#include "toolkit/x11_connection.h"

#include <QGuiApplication>
#include <QtMath>

#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

bool setX11BoundingRegion(QWindow& window, const QRegion& region)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return false;
    // The window's own coordinates are in device pixels on X11.
    const qreal scale = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region) {
        // Positions round down and sizes round up: at scale 1.5, left 1 and width 3 become x 1 and
        // width 5.
        const QRect device(QPoint(qFloor(r.left() * scale), qFloor(r.top() * scale)),
            QSize(qCeil(r.width() * scale), qCeil(r.height() * scale)));
        rects.push_back({ static_cast<std::int16_t>(device.x()), static_cast<std::int16_t>(device.y()),
            static_cast<std::uint16_t>(device.width()), static_cast<std::uint16_t>(device.height()) });
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
        static_cast<xcb_window_t>(window.winId()), 0, 0, static_cast<std::uint32_t>(rects.size()), rects.data());
    xcb_flush(connection);
    return true;
}

bool clearX11BoundingShape(QWindow& window)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return false;
    // A mask of none removes the shape altogether, whereas setting zero rectangles would hide the
    // whole window.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, static_cast<xcb_window_t>(window.winId()), 0, 0,
        XCB_NONE);
    xcb_flush(connection);
    return true;
}

}
