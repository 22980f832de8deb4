/*
 * Finds the X connection, screen, root window and atoms that X11 code needs. The root window comes
 * from the default screen, which is picked by number: from Xlib when the connection is Qt's own,
 * otherwise from DISPLAY.
 */
#include "toolkit/x11_connection.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

namespace pemmo {

namespace {

// The screen number of a display name: ":0.1" names screen 1, ":0" screen 0.
int screenNamedBy(const QByteArray& display)
{
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    // Given null, xcb reads DISPLAY itself. The host is allocated by xcb and freed here; it starts
    // as null, which free accepts.
    const bool parsed = xcb_parse_display(display.isEmpty() ? nullptr : display.constData(), &host, &number, &screen) != 0;
    free(host);
    return parsed ? screen : 0;
}

}

xcb_connection_t* qtX11Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int x11DefaultScreenNumber(xcb_connection_t* connection)
{
    // Qt's connection was opened on the display name's screen; Xlib keeps its number.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Qt's number holds only for Qt's own connection; any other is judged by DISPLAY.
    if (x11 && x11->connection() == connection && x11->display())
        return DefaultScreen(x11->display());
    return screenNamedBy(qgetenv("DISPLAY"));
}

xcb_screen_t* x11DefaultScreen(xcb_connection_t* connection)
{
    const int number = x11DefaultScreenNumber(connection);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Kept because stepping moves the iterator. With two screens, number 1 returns at the second
    // step, while number 5 runs out and gives this one.
    xcb_screen_t* const first = screen.data;
    for (int i = 0; screen.rem > 0; ++i, xcb_screen_next(&screen)) {
        if (i == number)
            return screen.data;
    }
    return first;
}

xcb_window_t x11RootWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = x11DefaultScreen(connection);
    return screen ? screen->root : xcb_window_t { XCB_WINDOW_NONE };
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply
    // costs a round trip, so an atom needed often is worth keeping.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    free(reply);
    return result;
}

}
