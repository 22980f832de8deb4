#include "toolkit/x11_bounding_shape.h"

#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

namespace {

enum class Checked : std::uint8_t { no, yes };

unsigned int shapeBy(xcb_connection_t* connection, std::uint32_t window, const QRegion& region, xcb_shape_op_t op,
    Checked checked = Checked::no)
{
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region)
        rects.push_back({ static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
            static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()) });
    const auto count = static_cast<std::uint32_t>(rects.size());
    return (checked == Checked::yes ? xcb_shape_rectangles_checked : xcb_shape_rectangles)(connection, op,
        XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, count, rects.data())
        .sequence;
}

}

unsigned int setX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region)
{
    return shapeBy(connection, window, region, XCB_SHAPE_SO_SET);
}

void cutX11BoundingRegion(xcb_connection_t* connection, std::uint32_t window, const QRegion& region)
{
    // The window may be another client's, gone meanwhile: its error is not this client's fault.
    xcb_discard_reply(connection, shapeBy(connection, window, region, XCB_SHAPE_SO_INTERSECT, Checked::yes));
}

unsigned int clearX11BoundingShape(xcb_connection_t* connection, std::uint32_t window)
{
    return xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE).sequence;
}

}
