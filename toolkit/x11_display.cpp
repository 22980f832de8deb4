#include "toolkit/x11_display.h"

#include <QByteArray>
#include <string_view>
#include <xcb/xcb.h>

namespace pemmo {

std::optional<std::string> x11DisplayProblem(std::span<char* const> arguments)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    for (const char* argument : arguments)
        if (argument && (std::string_view(argument) == "-display" || std::string_view(argument) == "--display"))
            return std::nullopt;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return "no X display (DISPLAY is not set)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot open the X display \"" + display.toStdString() + "\"";
    return std::nullopt;
}

}
