/*
 * Holds the texts pemmo gives about itself and judges whether its arguments are ones it takes.
 * hostUsage() hands out the texts; hostCommandLineProblem() returns a complaint as text and leaves
 * it to the caller what to do with it. An option such as --toggle stands in three places that have
 * to agree: the usage line, the help text and the list passed to argumentNotAmong().
 */
#include "host/command_line.h"

#include <string_view>

namespace pemmo {

namespace {

constexpr std::string_view usageText = "usage: pemmo [--toggle] [--help] [--version]\n";

// The names and defaults of the variables are plain text, not taken from the code that reads them,
// so a change there has to be repeated here. Lines are broken by hand, and a continued description
// carries its indent in its own spaces.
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
    "Files (readable by you alone):\n"
    "  $XDG_DATA_HOME/pemmo (~/.local/share/pemmo)\n"
    "                        preferences and the pets' records (prefs.sqlite), and\n"
    "                        the crash log\n"
    "  $XDG_CONFIG_HOME/pemmo (~/.config/pemmo)\n"
    "                        the host's settings (host.sqlite), and services.conf, where\n"
    "                        the cloud and the other services are\n"
    "\n"
    "Environment (a service's variable overrides its entry in services.conf):\n"
    "  PEMMO_HOME            keep every file of the program here instead\n"
    "  PEMMO_ASSETS          read the pictures and sounds from here (default: the build\n"
    "                        tree, or share/pemmo beside the program's folder)\n"
    "  PEMMO_IDENTITY_URL    the identity service (sign-in page, accounts, token refresh)\n"
    "  PEMMO_IDENTITY_NAME   how the menu names the sign-in (\"Back Up with ...\")\n"
    "  PEMMO_STORE_URL       the document store the pets are backed up to\n"
    "  PEMMO_BACKEND_URL     the backend service (push stream, league, treasure hunt,\n"
    "                        invite links, error reports)\n"
    "  PEMMO_CLOUD_PROJECT   the store's project id (default \"pemmo\")\n"
    "  PEMMO_CLOUD_CLIENT    this program's client id at the identity service\n"
    "                        (default \"pemmo-desktop\")\n"
    "  PEMMO_CLOUD_KEY       the key a managed identity service asks for\n"
    "  PEMMO_WEATHER_URL     the weather forecast service\n"
    "  PEMMO_GEOCODE_URL     the place search service\n"
    "  PEMMO_WEB_URL         the page \"Share Pemmo\" copies (none by default)\n"
    "  PEMMO_BACKEND_TOKEN   the token error reports carry while nobody is signed in\n"
    "                        (signed in, they carry the sign-in's)\n"
    "  SSL_CERT_FILE         a PEM file of certificate authorities trusted beside the\n"
    "  SSL_CERT_DIR          system's store, or folders of them separated by \":\"\n"
    "  QORVANELLE_MEMORY     a test aid: \"pat:N\" or \"throw:N\" seeds N remembered\n"
    "                        strokes or throws at the start\n"
    "  QORVANELLE_PANEL      a test aid: \"room\" or \"hunt\" opens that panel 3 s after\n"
    "                        the start\n"
    "  PEMMO_AWAKE           a measuring aid: set, the pet never naps\n"
    "  PEMMO_DESK_DRAWN      a measuring aid: set, the pet is painted on this side and\n"
    "                        its pixels sent, as where the X server has no RENDER\n"
    "                        extension\n"
    "\n"
    "Options:\n"
    "  --toggle              hide the running pet, or show it again; with no pet\n"
    "                        running, start one, shown even if it was hidden when it\n"
    "                        last ran\n"
    "  --help, -h            this text\n"
    "  --version             the version\n";


}

const ProgramUsage& hostUsage()
{
    // Static, so the reference returned stays valid for the whole run, and constexpr, so it is
    // ready before anything else in the program is set up.
    static constexpr ProgramUsage usage { "pemmo", usageText, helpText };
    return usage;
}

std::optional<std::string> hostCommandLineProblem(std::span<char* const> arguments)
{
    // Only the first argument is looked at: `pemmo --engine NAME ...` passes whatever follows,
    // while `pemmo --toggle --engine NAME` goes on to the check below. The size and null tests
    // come first because the command line may hold no more than the program's name, and a
    // string_view must not be built from a null pointer.
    if (arguments.size() > 1 && arguments[1] && std::string_view(arguments[1]) == "--engine")
        return std::nullopt;
    // The helper hands back the argument it does not know, and the message names it: `--togle`
    // gives "unknown argument --togle".
    if (const std::optional<std::string> unknown = argumentNotAmong(arguments, { "--toggle" }, displayFlags))
        return "unknown argument " + *unknown;
    return std::nullopt;
}

}
