#include "toolkit/x11_shown_window.h"

#include "toolkit/x11_bounding_shape.h"
#include "toolkit/x11_connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace pemmo {

struct X11ShownWindow::Made { };

namespace {

// Whether a window's visual keeps a pixel as a premultiplied QImage does: 32 bits a pixel
// in the machine's byte order, red, green and blue in the bytes QImage keeps them.
bool takesPictureRows(xcb_connection_t* connection, std::uint8_t depth, xcb_visualid_t visualId)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return false;
    bool wholeWords = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
        wholeWords = wholeWords || (format.data->depth == depth && format.data->bits_per_pixel == 32);
    if (!wholeWords)
        return false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visual = xcb_depth_visuals_iterator(depths.data); visual.rem; xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == visualId)
                    return visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00
                        && visual.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

}

bool X11ShownWindow::isAvailable()
{
    return qtX11Connection() != nullptr;
}

std::unique_ptr<X11ShownWindow> X11ShownWindow::forWindow(std::uint32_t window, std::uint32_t topLevel)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || window == XCB_WINDOW_NONE)
        return nullptr;
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryCookie, nullptr);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, attributesCookie, nullptr);
    const bool suits = geometry && attributes && (geometry->depth == 32 || geometry->depth == 24)
        && takesPictureRows(connection, geometry->depth, attributes->visual);
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    const std::uint32_t visual = attributes ? attributes->visual : 0;
    std::free(geometry);
    std::free(attributes);
    if (!suits)
        return nullptr;
    return std::make_unique<X11ShownWindow>(Made {}, connection, window, topLevel, depth, visual);
}

X11ShownWindow::X11ShownWindow(const Made&, xcb_connection_t* connection, std::uint32_t window, std::uint32_t topLevel,
    std::uint8_t depth, std::uint32_t visual)
    : m_connection(connection)
    , m_window(window)
    , m_topLevel(topLevel)
    , m_depth(depth)
    , m_visual(visual)
{
    // Before its first frame the window is clear, not whatever the server had there.
    const std::uint32_t clear = 0;
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &clear);
    m_context = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, m_context, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The request's own header takes 24 bytes of the longest request the server takes.
    const std::size_t longest = std::size_t { xcb_get_maximum_request_length(connection) } * 4;
    m_requestBytes = longest > 24 ? longest - 24 : 0;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
    const auto treeCookie = xcb_query_tree(connection, topLevel);
    const auto placeCookie = xcb_get_geometry(connection, topLevel);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, treeCookie, nullptr);
    xcb_get_geometry_reply_t* place = xcb_get_geometry_reply(connection, placeCookie, nullptr);
    if (tree && place) {
        m_root = tree->root;
        m_managerFrame = frameOf(tree->parent, QPoint(place->x, place->y));
    }
    std::free(tree);
    std::free(place);
}

std::uint32_t X11ShownWindow::frameOf(std::uint32_t parent, QPoint at) const
{
    // A frame of the manager's that draws nothing around the window holds it at its
    // top-left: the pet's window asks for no decorations.
    return parent != m_root && at == QPoint(0, 0) ? parent : 0;
}

X11ShownWindow::~X11ShownWindow()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    // The window may be gone with its connection's last events: the context is the
    // connection's, and goes with it otherwise.
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    // The window holds its background for as long as it has it.
    if (m_frame != 0)
        xcb_free_pixmap(m_connection, m_frame);
    xcb_free_gc(m_connection, m_context);
}

std::uint32_t X11ShownWindow::frameFor(QSize size)
{
    const auto stepped = [](int pixels) { return (std::max(pixels, 1) + frameStepPx - 1) / frameStepPx * frameStepPx; };
    const QSize made(stepped(size.width()), stepped(size.height()));
    const bool fits = m_frame != 0 && m_frameSize.width() >= size.width() && m_frameSize.height() >= size.height();
    const auto area = [](QSize s) { return std::int64_t { s.width() } * s.height(); };
    m_roomy = fits && area(m_frameSize) > roomyShare * area(made) ? m_roomy + 1 : 0;
    if (fits && m_roomy < roomyFrames)
        return m_frame;
    m_roomy = 0;
    const std::uint32_t before = m_frame;
    const QSize beforeSize = m_frameSize;
    m_frame = xcb_generate_id(m_connection);
    m_frameSize = made;
    xcb_create_pixmap(m_connection, m_depth, m_frame, m_window, static_cast<std::uint16_t>(made.width()),
        static_cast<std::uint16_t>(made.height()));
    // A new pixmap holds whatever the server had there; the context's foreground is 0. It
    // starts as the last frame, so that the window shows the same whichever it is filled
    // from, and is the window's from now on.
    const xcb_rectangle_t all { 0, 0, static_cast<std::uint16_t>(made.width()), static_cast<std::uint16_t>(made.height()) };
    xcb_poly_fill_rectangle(m_connection, m_frame, m_context, 1, &all);
    if (before != 0) {
        const QSize kept = beforeSize.boundedTo(made);
        xcb_copy_area(m_connection, before, m_frame, m_context, 0, 0, 0, 0, static_cast<std::uint16_t>(kept.width()),
            static_cast<std::uint16_t>(kept.height()));
    }
    // The server keeps the background pixmap itself, not a copy of its pixels: what is laid
    // on the frame shows wherever the window is filled from it.
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXMAP, &m_frame);
    if (before != 0)
        xcb_free_pixmap(m_connection, before);
    return m_frame;
}

void X11ShownWindow::show(const QImage& picture, const QRect& pixels, QPoint at)
{
    const QRect area = pixels & picture.rect();
    if (area.isEmpty() || picture.depth() != 32 || m_frame == 0)
        return;
    const auto width = static_cast<std::size_t>(area.width());
    const std::size_t rowBytes = width * sizeof(std::uint32_t);
    const int rowsPerRequest = static_cast<int>(std::min<std::size_t>(m_requestBytes / rowBytes, 0xffff));
    if (rowsPerRequest <= 0)
        return;
    // Whole rows of the picture lie one after the other as the request wants them;
    // narrower areas are gathered first.
    const bool inPlace = area.x() == 0 && area.width() == picture.width()
        && static_cast<std::size_t>(picture.bytesPerLine()) == rowBytes;
    for (int top = area.top(); top <= area.bottom(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, area.bottom() - top + 1);
        const std::uint8_t* data = picture.constScanLine(top);
        if (!inPlace) {
            m_rows.resize(std::max(m_rows.size(), width * static_cast<std::size_t>(rows)));
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_rows.data() + width * static_cast<std::size_t>(y),
                    reinterpret_cast<const std::uint32_t*>(picture.constScanLine(top + y)) + area.x(), rowBytes);
            data = reinterpret_cast<const std::uint8_t*>(m_rows.data());
        }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_frame, m_context, static_cast<std::uint16_t>(area.width()),
            static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(at.x() + area.x() - pixels.x()),
            static_cast<std::int16_t>(at.y() + top - pixels.y()), 0, m_depth,
            static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(rows)), data);
    }
}

void X11ShownWindow::clear(const QRect& pixels)
{
    if (pixels.isEmpty() || m_frame == 0)
        return;
    const xcb_rectangle_t area { static_cast<std::int16_t>(pixels.x()), static_cast<std::int16_t>(pixels.y()),
        static_cast<std::uint16_t>(pixels.width()), static_cast<std::uint16_t>(pixels.height()) };
    xcb_poly_fill_rectangle(m_connection, m_frame, m_context, 1, &area);
}

void X11ShownWindow::shape(const std::optional<QRegion>& region)
{
    // The window manager's frame takes the same shape in the same batch: it copies the shape
    // itself only once it has heard of it, and until then shows its own black wherever the
    // pet's shape gave up what the frame's still holds. It gives up first what the new shape
    // gives up, and copies the window's once the window has it: no step between shows the
    // frame beyond the window's shape, however the server is held up between them.
    const bool framed = region && m_managerFrame != 0;
    if (region)
        toX11Rectangles(*region, m_shapeRects);
    if (framed)
        cutX11BoundingRects(m_connection, m_managerFrame, m_shapeRects);
    // An expose the server sends while it carries out a request bears that request's number.
    m_shaping.sent(region ? setX11BoundingRects(m_connection, m_topLevel, m_shapeRects) : clearX11BoundingShape(m_connection, m_topLevel));
    if (framed) {
        // What the window's new shape takes in shows only as the frame takes it in too: its
        // exposes bear this request's number.
        const xcb_void_cookie_t copied = xcb_shape_combine_checked(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
            XCB_SHAPE_SK_BOUNDING, m_managerFrame, 0, 0, m_topLevel);
        xcb_discard_reply(m_connection, copied.sequence);
        m_shaping.sent(copied.sequence);
    }
}

void X11ShownWindow::showFrame(std::span<const QRect> areas)
{
    for (const QRect& area : areas) {
        if (!area.isEmpty())
            xcb_clear_area(m_connection, 0, m_window, static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()));
    }
}

bool X11ShownWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
        if (reparent->window == m_topLevel)
            m_managerFrame = frameOf(reparent->parent, QPoint(reparent->x, reparent->y));
        return false;
    }
    if ((event->response_type & 0x7f) != XCB_EXPOSE)
        return false;
    const auto* expose = static_cast<const xcb_expose_event_t*>(message);
    return expose->window == m_window && m_frame != 0 && m_shaping.cameOf(expose->sequence);
}

void X11ShownWindow::flush()
{
    xcb_flush(m_connection);
}

}
