#pragma once

#include <xcb/xcb.h>

namespace pemmo {

// The X server connection Qt's xcb platform uses; null on any other platform.
xcb_connection_t* qtX11Connection();

// The root window of the connection's first screen.
xcb_window_t x11RootWindow(xcb_connection_t* connection);

// The atom of a name, XCB_ATOM_NONE when the server does not answer.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name);

}
