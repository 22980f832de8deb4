#include "toolkit/x11_bounding_shape.h"

#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

unsigned int setX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region)
{
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region)
        rects.push_back({ static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
            static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()) });
    return xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
        static_cast<std::uint32_t>(rects.size()), rects.data())
        .sequence;
}

unsigned int clearX11BoundingShape(xcb_connection_t* connection, std::uint32_t window)
{
    return xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE).sequence;
}

}
