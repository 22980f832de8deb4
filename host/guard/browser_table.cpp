/*
 * Maps a window's class to a browser the guard knows, and browser families to their names and
 * back. Everything rests on one constant table, so the text views handed out stay valid for the
 * whole run.
 */
#include "host/guard/browser_table.h"

#include <array>

namespace pemmo {

namespace {

// Ids must be in lower case, since only the window's class is lowered before they are compared.
// Several ids may share a display name, as the two for Chromium do.
constexpr std::array<KnownBrowser, 14> browsers { {
    { "chromium", "Chromium", BrowserFamily::chromium },
    { "chromium-browser", "Chromium", BrowserFamily::chromium },
    { "google-chrome", "Google Chrome", BrowserFamily::chromium },
    { "google-chrome-beta", "Google Chrome Beta", BrowserFamily::chromium },
    { "google-chrome-unstable", "Google Chrome Dev", BrowserFamily::chromium },
    { "brave-browser", "Brave", BrowserFamily::chromium },
    { "microsoft-edge", "Microsoft Edge", BrowserFamily::chromium },
    { "vivaldi-stable", "Vivaldi", BrowserFamily::chromium },
    { "opera", "Opera", BrowserFamily::chromium },
    { "firefox", "Firefox", BrowserFamily::firefox },
    { "firefox-esr", "Firefox ESR", BrowserFamily::firefox },
    { "firefoxdeveloperedition", "Firefox Developer Edition", BrowserFamily::firefox },
    { "librewolf", "LibreWolf", BrowserFamily::firefox },
    { "waterfox", "Waterfox", BrowserFamily::firefox },
} };

}

std::string_view browserFamilyName(BrowserFamily family)
{
    switch (family) {
    case BrowserFamily::chromium:
        return "chromium";
    case BrowserFamily::firefox:
        return "firefox";
    }
    // Reached only by a value that is none of the enumerators.
    return "chromium";
}

std::optional<BrowserFamily> browserFamilyNamed(std::string_view name)
{
    // Going through browserFamilyName keeps both directions in step; a new family has to be added
    // to this list as well as to the switch. The match is exact, so "Firefox" gives none.
    for (const BrowserFamily family : { BrowserFamily::chromium, BrowserFamily::firefox }) {
        if (browserFamilyName(family) == name)
            return family;
    }
    return std::nullopt;
}

std::optional<KnownBrowser> knownBrowser(const QString& windowClass)
{
    // "Google-chrome" becomes "google-chrome" and matches; the whole id must be equal, so
    // "google-chrome-beta" finds its own row.
    const std::string lowered = windowClass.toLower().toStdString();
    for (const KnownBrowser& browser : browsers) {
        if (browser.id == lowered)
            return browser;
    }
    return std::nullopt;
}

}
