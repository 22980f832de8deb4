/*
 * Asks the X server on each call how long input has been idle, and answers none if the connection,
 * screen or reply is missing.
 */
#include "host/senses/idle_time.h"

#include "toolkit/x11_connection.h"

#include <cstdlib>
#include <memory>
#include <xcb/screensaver.h>

namespace pemmo {

std::optional<double> X11IdleTime::idleSeconds()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_screen_t* screen = x11DefaultScreen(connection);
    if (!screen)
        return std::nullopt;
    const xcb_screensaver_query_info_cookie_t cookie = xcb_screensaver_query_info(connection, screen->root);
    // The reply is malloc'd by xcb and belongs to the caller, hence std::free.
    const std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> reply(
        xcb_screensaver_query_info_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    // 1500 ms gives 1.5.
    return reply->ms_since_user_input / 1000.0;
}

}
