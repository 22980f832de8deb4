#include "host/command_line.h"

#include <string_view>

namespace pemmo {

namespace {

constexpr std::string_view usageText = "usage: pemmo [--toggle] [--help] [--version]\n";

constexpr std::string_view helpText =
    "Starts the desk pet: a small creature drawn in a transparent window that stays on\n"
    "top of the other windows. Only the pet takes clicks; the rest of the screen goes\n"
    "to the windows below.\n"
    "\n"
    "It needs an X11 session, or XWayland under Wayland. With a compositor its edges\n"
    "are soft; without one it is cut out along its outline.\n"
    "\n"
    "Stop it with Ctrl+C in its terminal or with `kill` (SIGTERM); it writes its\n"
    "records and exits with 0. A second signal ends it at once.\n"
    "\n"
    "One pet runs per data folder. Started again while it runs, pemmo calls the\n"
    "running pet back into view and exits.\n"
    "\n"
    "Files:\n"
    "  $XDG_DATA_HOME/pemmo (~/.local/share/pemmo)\n"
    "                        preferences, the pet's records, the crash log\n"
    "  $XDG_CONFIG_HOME/pemmo (~/.config/pemmo)\n"
    "                        the host's settings\n"
    "\n"
    "Environment:\n"
    "  PEMMO_HOME            keep every file of the program here instead\n"
    "  PEMMO_ASSETS          read the pictures and sounds from here (default: the build\n"
    "                        tree, or share/pemmo beside the program's folder)\n"
    "  PEMMO_WEATHER_URL     the weather forecast service\n"
    "  PEMMO_GEOCODE_URL     the place search service\n"
    "  PEMMO_BACKEND_URL     the backend service\n"
    "  PEMMO_BACKEND_TOKEN   the backend's access token; without it no error report is sent\n"
    "  PEMMO_IDENTITY_URL    the identity service (sign-in page, accounts, token refresh)\n"
    "  PEMMO_STORE_URL       the document store the pets are backed up to\n"
    "  PEMMO_CLOUD_PROJECT   the store's project id (default \"pemmo\")\n"
    "\n"
    "Options:\n"
    "  --toggle              hide the running pet, or show it again\n"
    "  --help, -h            this text\n"
    "  --version             the version\n";


}

const ProgramUsage& hostUsage()
{
    static constexpr ProgramUsage usage { "pemmo", usageText, helpText };
    return usage;
}

std::optional<std::string> hostCommandLineProblem(std::span<char* const> arguments)
{
    if (arguments.size() > 1 && arguments[1] && std::string_view(arguments[1]) == "--engine")
        return std::nullopt;
    if (const std::optional<std::string> unknown = argumentNotAmong(arguments, { "--toggle" }, displayFlags))
        return "unknown argument " + *unknown;
    return std::nullopt;
}

}
