/*
 * Reads and changes the active window over the X connection Qt already holds. Reading asks the
 * root window for a property and waits for the reply; activating only sends the window manager a
 * request, so nothing here tells whether it was followed.
 */
#include "host/front_windows.h"

#include "toolkit/x11_connection.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace pemmo {

std::optional<FrontWindows::WindowId> X11FrontWindows::active() const
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, x11RootWindow(connection),
        x11Atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<WindowId> window;
    // A property that is not set still gets a reply, with format 0 and no value, so both are
    // checked before the four bytes are read as a window id.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        const auto id = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        if (id != XCB_WINDOW_NONE)
            window = id;
    }
    // The reply belongs to the caller, and may be null here, which free accepts.
    free(reply);
    return window;
}

void X11FrontWindows::activate(WindowId window)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    const xcb_window_t root = x11RootWindow(connection);
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x11Atom(connection, "_NET_ACTIVE_WINDOW");
    // Asked for by the user through a tray, as a pager would: window managers do not
    // hold it back as stolen focus.
    constexpr std::uint32_t sourceIsPager = 2;
    message.data.data32[0] = sourceIsPager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The event goes to the root window with these two masks because that is where a window
    // manager listens for such requests.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}
