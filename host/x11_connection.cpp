/*
 * Gives access to Qt's X11 connection, with small lookups on it, and tells before the start why no
 * display can be used. The display check opens a connection of its own and closes it again, so it
 * needs no QGuiApplication.
 */
#include "host/x11_connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pemmo {

xcb_connection_t* qtX11Connection()
{
    if (!qGuiApp)
        return nullptr;
    // Null on a platform other than X11, which callers must expect.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t x11RootWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t { XCB_WINDOW_NONE };
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create an atom it does not know yet. Waiting for the reply costs a
    // round trip per call.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    free(reply);
    return result;
}

std::optional<std::string> x11DisplayProblem(std::span<char* const> arguments)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    for (const char* argument : arguments)
        if (argument && (std::string_view(argument) == "-display" || std::string_view(argument) == "--display"))
            return std::nullopt;
    const QByteArray display = qgetenv("DISPLAY");
    const std::string need = "the pet needs an X11 session, or XWayland under Wayland";
    if (display.isEmpty())
        return "no X display (DISPLAY is not set): " + need;
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // object is released either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open the X display \"" + display.toStdString() + "\": " + need;
    return std::nullopt;
}

}
