#pragma once

#include <QRegion>

#include <cstdint>
#include <span>
#include <vector>

struct xcb_connection_t;
struct xcb_rectangle_t;

namespace pemmo {

// The region's rectangles as the X server takes them, in `out` (cleared first): made once
// for requests that share them.
void toX11Rectangles(const QRegion& region, std::vector<xcb_rectangle_t>& out);
// Shows only `rects` (device pixels of the window) of an X window: everything else shows
// the windows below, even where the window would paint. No rectangles show nothing.
// Queued; the caller flushes. Returns the request's sequence number.
unsigned int setX11BoundingRects(xcb_connection_t* connection, std::uint32_t window, std::span<const xcb_rectangle_t> rects);
unsigned int setX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region);
// Shows only what the window shows now within `rects` (device pixels of the window); the
// window may be another client's, and gone. Queued; the caller flushes.
void cutX11BoundingRects(xcb_connection_t* connection, std::uint32_t window, std::span<const xcb_rectangle_t> rects);
// The whole window shows again. Queued; the caller flushes. Returns the request's sequence number.
unsigned int clearX11BoundingShape(xcb_connection_t* connection, std::uint32_t window);

}
