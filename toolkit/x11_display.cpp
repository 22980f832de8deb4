/*
 * Answers two questions about the X display over short-lived connections of its own: whether it
 * can be opened, and which accessibility bus address its root window holds. Both answers are empty
 * when another platform is chosen, and each connection is closed before its function returns.
 */
#include "toolkit/x11_display.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace pemmo {

namespace {

bool runsOnX11()
{
    // An unset variable counts as X11. Only the start is compared, so "xcb;wayland" counts and
    // "wayland;xcb" does not.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

}

std::optional<std::string> x11DisplayProblem(std::span<char* const> arguments)
{
    if (!runsOnX11())
        return std::nullopt;
    for (const char* argument : arguments)
        if (argument && (std::string_view(argument) == "-display" || std::string_view(argument) == "--display"))
            return std::nullopt;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return "no X display (DISPLAY is not set)";
    // xcb_connect does not return null on failure; the error is asked for separately, and even a
    // failed connection must be disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open the X display \"" + display.toStdString() + "\"";
    return std::nullopt;
}

std::optional<std::string> x11AccessibilityBus()
{
    if (!runsOnX11() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::optional<std::string> address;
    if (xcb_connection_has_error(connection) == 0) {
        // An address is a short text: more than this is nobody's.
        constexpr std::uint32_t longestWords = 1024;
        constexpr std::string_view name = "AT_SPI_BUS";
        // The 1 asks only for an existing atom: where no one has made it, the answer is none and
        // no property is requested.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* property = atom && atom->atom != XCB_ATOM_NONE
            ? xcb_get_property_reply(connection,
                  xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, longestWords), nullptr)
            : nullptr;
        // A property that does not exist comes back with format 0 and no length. The value has no
        // terminating null, so its length is passed, and it must be copied before the reply is
        // freed.
        if (property && property->format == 8 && xcb_get_property_value_length(property) > 0)
            address.emplace(static_cast<const char*>(xcb_get_property_value(property)),
                static_cast<std::size_t>(xcb_get_property_value_length(property)));
        std::free(property);
        std::free(atom);
    }
    xcb_disconnect(connection);
    return address;
}

}
