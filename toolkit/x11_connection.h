#pragma once

#include <xcb/xcb.h>

namespace pemmo {

// The X server connection Qt's xcb platform uses; null on any other platform.
xcb_connection_t* qtX11Connection();

// The screen Qt opens its windows on, the pet's among them: the display name's screen
// (":0.1" is the second); the first when there is no such screen.
xcb_screen_t* x11DefaultScreen(xcb_connection_t* connection);
// That screen's number.
int x11DefaultScreenNumber(xcb_connection_t* connection);
// The root window of that screen.
xcb_window_t x11RootWindow(xcb_connection_t* connection);

// The atom of a name, XCB_ATOM_NONE when the server does not answer.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name);

}
