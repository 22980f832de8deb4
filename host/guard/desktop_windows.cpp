/*
 * Asks the X server for the active window and for the list of top-level windows, and picks a
 * program's front window out of such a list. The helpers at the top fetch one property or one
 * window each and give an empty result when the server has no usable answer. frontToBack() builds
 * its list from them with the top window first, an order frontWindowOf() relies on, since it takes
 * the first match. Windows may close between two questions, so a failed reply is an ordinary case
 * here.
 */
#include "host/guard/desktop_windows.h"

#include "host/desk_geometry.h"
#include "host/front_windows.h"
#include "toolkit/x11_connection.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace pemmo {

namespace {

// Strictly larger than this is a window, not a toolbar or a pop-up of the program.
constexpr double minWindowWidth = 200;
constexpr double minWindowHeight = 150;
// More windows than any desktop has: a damaged list is read no further.
constexpr std::uint32_t maxClients = 4096;

// xcb allocates replies with malloc, so they have to be released with free() and not with delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Waits for the server's reply. The length is counted in units of 32 bits, and a failed request,
// for instance on a window that has just closed, gives null.
PropertyReply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::uint32_t longs)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, longs);
    return PropertyReply(xcb_get_property_reply(connection, cookie, nullptr));
}

// The 32-bit items of a property (windows, atoms, cardinals).
std::vector<std::uint32_t> items32(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type,
    std::uint32_t most = maxClients)
{
    const PropertyReply reply = property(connection, window, x11Atom(connection, name), type, most);
    // A property the window does not have comes back with format 0, so it ends here as an empty
    // list.
    if (!reply || reply->format != 32)
        return {};
    const auto* begin = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return { begin, begin + std::max(count, 0) };
}

// One item is enough for a process number; 0 is treated like a missing property.
std::optional<std::int64_t> pidOf(xcb_connection_t* connection, xcb_window_t window)
{
    const std::vector<std::uint32_t> pid = items32(connection, window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1);
    if (pid.empty() || pid.front() == 0)
        return std::nullopt;
    return pid.front();
}

// WM_CLASS holds two texts, each ending in a zero: the instance, then the class.
QString windowClassOf(xcb_connection_t* connection, xcb_window_t window)
{
    // 64 units of 32 bits, so at most 256 bytes of the two texts are read.
    constexpr std::uint32_t classLongs = 64;
    const PropertyReply reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classLongs);
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const QByteArray both(bytes, xcb_get_property_value_length(reply.get()));
    // "navigator", zero, "Firefox", zero splits into three parts, the last one empty, and the
    // second is the class. A text without any zero gives one part and therefore no class.
    const QList<QByteArray> parts = both.split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
}

// The "none" atom is no name at all, so it never counts as found, even if a damaged list contains
// a 0.
bool hasAtom(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom)
{
    return atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// Describes one window, or gives none if it cannot be asked. The three requests go out before the
// first reply is awaited, so they share one round trip to the server instead of taking three.
std::optional<ClientWindow> clientWindow(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    // The geometry's own position is relative to the parent, which may be the window manager's
    // frame. Translating the window's 0,0 to the root gives its place on the screen.
    const xcb_translate_coordinates_cookie_t placeCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, window);
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> place(
        xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    if (!geometry || !place || !attributes)
        return std::nullopt;

    // X11 counts device pixels; the desk counts Qt's points.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    ClientWindow client;
    client.pid = pidOf(connection, window);
    // With a ratio of 2, a window of 1600 by 1200 pixels at 200,100 becomes 800 by 600 points at
    // 100,50.
    client.frame = QRectF(place->dst_x / ratio, place->dst_y / ratio, geometry->width / ratio, geometry->height / ratio);
    // A window without a type is a normal one.
    const std::vector<std::uint32_t> types = items32(connection, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 16);
    // A window may list several types in order of preference; the normal type counts wherever it
    // stands in the list.
    client.isNormal = types.empty() || hasAtom(types, x11Atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL"));
    const std::vector<std::uint32_t> states = items32(connection, window, "_NET_WM_STATE", XCB_ATOM_ATOM, 32);
    // Being mapped is not enough, as a window can be viewable to the server while its state says
    // hidden.
    client.isShown = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hasAtom(states, x11Atom(connection, "_NET_WM_STATE_HIDDEN"));
    return client;
}

}

// A window without a process number never matches, because an empty optional differs from every
// number. Both sizes must be exceeded: 200 by 600 is passed over, 201 by 151 is taken.
std::optional<DeskRect> frontWindowOf(const std::vector<ClientWindow>& windows, std::int64_t pid, const DeskGeometry& desk)
{
    for (const ClientWindow& window : windows) {
        if (window.pid != pid || !window.isNormal || !window.isShown)
            continue;
        if (window.frame.width() > minWindowWidth && window.frame.height() > minWindowHeight) {
            // Only the corner is converted to desk coordinates; width and height are carried over
            // as they are.
            const DeskPoint topLeft = desk.toDesk(window.frame.topLeft());
            return DeskRect { topLeft.x, topLeft.y, window.frame.width(), window.frame.height() };
        }
    }
    return std::nullopt;
}

// An active window that names neither its class nor its process still gives a result, with an
// empty class and no pid; none means that no active window is known.
std::optional<FrontProgram> X11DesktopWindows::front() const
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return std::nullopt;
    const std::optional<FrontWindows::WindowId> active = X11FrontWindows().active();
    if (!active)
        return std::nullopt;
    return FrontProgram { windowClassOf(connection, *active), pidOf(connection, *active) };
}

std::vector<ClientWindow> X11DesktopWindows::frontToBack() const
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return {};
    const xcb_window_t root = x11RootWindow(connection);
    // The stacking list runs from the bottom to the top.
    const std::vector<std::uint32_t> stacking = items32(connection, root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    std::vector<ClientWindow> windows;
    windows.reserve(stacking.size());
    // Read backwards, a stacking list of A, B, C gives C, B, A. A window that has gone in the
    // meantime is left out and the rest keep their order.
    for (auto window = stacking.rbegin(); window != stacking.rend(); ++window) {
        if (std::optional<ClientWindow> client = clientWindow(connection, root, *window))
            windows.push_back(*client);
    }
    return windows;
}

}
