/*
 * Sends the X SHAPE requests that set, narrow or remove a window's bounding shape. A Qt region is
 * first turned into xcb rectangles, which one request or several can then use. No call here waits
 * for the server.
 */
#include "toolkit/x11_bounding_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

void toX11Rectangles(const QRegion& region, std::vector<xcb_rectangle_t>& out)
{
    // Clearing keeps the vector's capacity, so a caller that reuses it seldom allocates.
    out.clear();
    out.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region)
        out.push_back({ static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
            static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()) });
}

unsigned int setX11BoundingRects(xcb_connection_t* connection, std::uint32_t window, std::span<const xcb_rectangle_t> rects)
{
    // Unsorted promises the server nothing about the rectangles' order, so callers may pass them
    // in any.
    return xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
        static_cast<std::uint32_t>(rects.size()), rects.data())
        .sequence;
}

unsigned int setX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region)
{
    std::vector<xcb_rectangle_t> rects;
    toX11Rectangles(region, rects);
    return setX11BoundingRects(connection, window, rects);
}

// Intersecting can only shrink the shape, so successive cuts add up.
void cutX11BoundingRects(xcb_connection_t* connection, std::uint32_t window, std::span<const xcb_rectangle_t> rects)
{
    // The window may be another client's, gone meanwhile: its error is not this client's fault.
    xcb_discard_reply(connection,
        xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_INTERSECT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
            window, 0, 0, static_cast<std::uint32_t>(rects.size()), rects.data())
            .sequence);
}

unsigned int clearX11BoundingShape(xcb_connection_t* connection, std::uint32_t window)
{
    // Setting no mask removes the shape altogether, whereas an empty rectangle list would hide the
    // window.
    return xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE).sequence;
}

}
