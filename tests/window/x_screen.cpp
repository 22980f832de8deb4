/*
 * Talks to an X display over its own xcb connection to read what the screen and its windows really
 * show, to colour the desktop and to count clicks. The constructor connects and picks the screen.
 * The other public methods use that screen unchecked, so isOpen() must be true before they are
 * called. Queries wait for their reply and fall back to an empty, false or zero result when none
 * comes. Drawing and window requests are queued and then flushed. catchClicks() makes the window
 * that caught() counts presses on and popUps() leaves out.
 */
#include "tests/window/x_screen.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pemmo::test {

namespace {

// xcb hands its replies over to be freed with free().
template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    // A null reply, which xcb returns on an error, makes an empty pointer: callers can test it,
    // and free() is not run on it.
    return { reply, &std::free };
}

}

double shareShowing(const QImage& screen, QRgb colour)
{
    // Sampling one pixel in 8 each way keeps a full screen cheap: a 200 by 150 picture takes 25
    // columns and 19 rows, 475 samples. The masks drop the alpha byte, so only red, green and blue
    // have to match, and they must match exactly.
    constexpr int step = 8;
    int showing = 0;
    int all = 0;
    for (int y = 0; y < screen.height(); y += step) {
        for (int x = 0; x < screen.width(); x += step) {
            ++all;
            if ((screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++showing;
        }
    }
    // An empty picture, such as a failed grab, has no samples and gives 0 rather than a division
    // by zero.
    return all == 0 ? 0.0 : double(showing) / all;
}

// xcb_connect writes the screen number of the display's name into m_number, so that member has to
// stay declared before m_connection: initialised later, it would be set back to 0.
XScreen::XScreen(const QString& display)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), &m_number))
{
    // m_screen stays null on a failed connection, which is what isOpen() reports.
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    // The screen the display's name picks (":1.1" is the second).
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // A number beyond the display's screens matches nothing and also leaves m_screen null.
    for (int i = 0; screen.rem > 0; ++i, xcb_screen_next(&screen)) {
        if (i == m_number)
            m_screen = screen.data;
    }
}

XScreen::~XScreen()
{
    // xcb_connect returns an object even when connecting fails, and that one has to be released
    // this way too.
    xcb_disconnect(m_connection);
}

void XScreen::paintDesktop(QRgb colour)
{
    const xcb_window_t root = m_screen->root;
    // A single pixel is enough, as the server tiles a background pixmap over the whole window. It
    // takes the root's depth because a background pixmap must have the depth of its window.
    const xcb_pixmap_t picture = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_screen->root_depth, picture, root, 1, 1);
    const xcb_gcontext_t pen = xcb_generate_id(m_connection);
    const std::uint32_t fill = colour & 0xFFFFFF;
    xcb_create_gc(m_connection, pen, picture, XCB_GC_FOREGROUND, &fill);
    const xcb_rectangle_t pixel { 0, 0, 1, 1 };
    xcb_poly_fill_rectangle(m_connection, picture, pen, 1, &pixel);
    xcb_free_gc(m_connection, pen);
    // The property is where a compositing manager finds the picture; the window attribute below
    // serves a screen without one.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &picture);
    xcb_change_window_attributes(m_connection, root, XCB_CW_BACK_PIXMAP, &picture);
    // A new background shows only once the area is cleared. Width and height of 0 reach to the
    // window's far edges.
    xcb_clear_area(m_connection, 0, root, 0, 0, 0, 0);
    xcb_flush(m_connection);
}

QImage XScreen::grab() const
{
    return grab(QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels));
}

QImage XScreen::grab(const QRect& area) const
{
    // The server refuses an area that reaches outside the screen, which ends as a null image here.
    const auto reply = owned(xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, static_cast<std::int16_t>(area.x()),
            static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
            static_cast<std::uint16_t>(area.height()), ~0U),
        nullptr));
    if (!reply)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    // The copy needs 4 bytes a pixel with no other row padding: 200 by 150 must come as 120000
    // bytes. A screen of another pixel size gives a null image instead of an overrun.
    if (xcb_get_image_data_length(reply.get()) != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), image.sizeInBytes());
    return image;
}

bool XScreen::isComposited() const
{
    const auto reply = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom("_NET_WM_CM_S0")), nullptr));
    // A compositing manager holds this selection for as long as it runs, so an owner means there
    // is one.
    return reply && reply->owner != XCB_NONE;
}

QRect XScreen::inputBounds(std::uint32_t window) const
{
    const auto rectangles = owned(xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_INPUT), nullptr));
    const auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr));
    if (!rectangles || !place)
        return {};
    // The shape's rectangles count from the window's own corner. With the window at (100, 50),
    // rectangles 10 by 10 at (0, 0) and (20, 0) unite to 30 by 10, then move to (100, 50).
    QRect bounds;
    const xcb_rectangle_t* each = xcb_shape_get_rectangles_rectangles(rectangles.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(rectangles.get()); ++i)
        bounds |= QRect(each[i].x, each[i].y, each[i].width, each[i].height);
    return bounds.translated(place->dst_x, place->dst_y);
}

QRect XScreen::frame(std::uint32_t window) const
{
    const auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The geometry's own position is relative to the parent, which may be a window manager's
    // frame, so only the size is taken from it.
    const auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr));
    if (!geometry || !place)
        return {};
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QRegion XScreen::shape(std::uint32_t window, std::uint8_t kind) const
{
    const auto rectangles = owned(
        xcb_shape_get_rectangles_reply(m_connection, xcb_shape_get_rectangles(m_connection, window, kind), nullptr));
    if (!rectangles)
        return {};
    QRegion region;
    const xcb_rectangle_t* each = xcb_shape_get_rectangles_rectangles(rectangles.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(rectangles.get()); ++i)
        region += QRect(each[i].x, each[i].y, each[i].width, each[i].height);
    return region;
}

QRegion XScreen::clickable(std::uint32_t window) const
{
    const auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr));
    if (!place)
        return {};
    // Both shapes are relative to the window, so they are intersected first and moved to the
    // screen once.
    return (shape(window, XCB_SHAPE_SK_INPUT) & shape(window, XCB_SHAPE_SK_BOUNDING)).translated(place->dst_x, place->dst_y);
}

void XScreen::catchClicks(QRgb colour)
{
    m_catcher = xcb_generate_id(m_connection);
    // The values must follow the order of the mask's bits, lowest first: background pixel,
    // override-redirect, event mask.
    const std::uint32_t values[] = { colour & 0xFFFFFF, 1, XCB_EVENT_MASK_BUTTON_PRESS };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_catcher, m_screen->root, 0, 0, m_screen->width_in_pixels,
        m_screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_catcher);
    // Lowest of all, where the window manager, which leaves it alone, does not reach.
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_connection, m_catcher, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(m_connection);
}

int XScreen::caught()
{
    // Takes every event waiting without blocking and drops those that are not presses on the
    // catcher. The total carries over from call to call.
    while (const auto event = owned(xcb_poll_for_event(m_connection))) {
        // The top bit only marks an event sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7F) == XCB_BUTTON_PRESS
            && reinterpret_cast<const xcb_button_press_event_t*>(event.get())->event == m_catcher)
            ++m_caught;
    }
    return m_caught;
}

int XScreen::popUps() const
{
    const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return 0;
    int shown = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (children[i] == m_catcher)
            continue;
        const auto attributes = owned(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // A window may go between the listing and this query; its missing reply counts as 0.
        shown += attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE ? 1 : 0;
    }
    return shown;
}

std::uint32_t XScreen::atom(const char* name) const
{
    // The 0 has the server create the atom if no client has named it yet.
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

}
