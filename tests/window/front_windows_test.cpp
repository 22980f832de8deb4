/*
 * Checks both directions of the active window property on the root window. The test writes
 * _NET_ACTIVE_WINDOW and reads it back through X11FrontWindows, then calls activate and waits for
 * the matching client message. The window ids are made-up numbers, as the test compares ids and
 * needs no real windows.
 */
#include "host/front_windows.h"
#include "toolkit/x11_connection.h"
#include "tests/support/event_loop.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace pemmo {
namespace {

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void setActive(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, rootOf(connection), x11Atom(connection, "_NET_ACTIVE_WINDOW"),
        XCB_ATOM_WINDOW, 32, 1, &window);
    // xcb buffers requests, so without the flush the change could stay unsent while the test waits
    // for it.
    xcb_flush(connection);
}

TEST(FrontWindows, ReadsTheActiveWindowAndAsksTheWindowManagerToActivate)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // A connection of its own hears activation requests as a window manager does, without
    // taking the window manager's part from other tests on the display.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> manager(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(manager.get()), 0);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The server handles one connection's requests in order, so once the property written below is
    // seen, this selection is in place, before activate sends its message.
    xcb_change_window_attributes(manager.get(), rootOf(manager.get()), XCB_CW_EVENT_MASK, &mask);

    X11FrontWindows front;
    // The property is written on another connection: the server takes it in its own time.
    setActive(manager.get(), 0x1234);
    EXPECT_TRUE(test::waitUntil([&] { return front.active() == FrontWindows::WindowId { 0x1234 }; }));
    // A property holding no window must read as nullopt, not as window 0.
    setActive(manager.get(), XCB_WINDOW_NONE);
    EXPECT_TRUE(test::waitUntil([&] { return front.active() == std::nullopt; }));

    front.activate(0x4321);
    const xcb_atom_t activeAtom = x11Atom(manager.get(), "_NET_ACTIVE_WINDOW");
    std::optional<xcb_window_t> asked;
    ASSERT_TRUE(test::waitUntil([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(manager.get())) {
            // The top bit marks an event sent by another client: a client message, 33, then
            // arrives as 161, and 161 & 0x7f is 33 again.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == activeAtom)
                    asked = message->window;
            }
            // xcb hands each polled event over to the caller to free.
            free(event);
        }
        return asked.has_value();
    }));
    EXPECT_EQ(*asked, xcb_window_t { 0x4321 });
}

}
}
