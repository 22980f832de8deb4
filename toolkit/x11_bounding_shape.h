#pragma once

#include <QRegion>

#include <cstdint>

struct xcb_connection_t;

namespace pemmo {

// Shows only `region` (device pixels of the window) of an X window: everything else shows
// the windows below, even where the window would paint. An empty region shows nothing.
// Queued; the caller flushes. Returns the request's sequence number.
unsigned int setX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region);
// Shows only what the window shows now within `region` (device pixels of the window); the
// window may be another client's, and gone. Queued; the caller flushes.
void cutX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region);
// The whole window shows again. Queued; the caller flushes. Returns the request's sequence number.
unsigned int clearX11BoundingShape(xcb_connection_t* connection, std::uint32_t window);

}
