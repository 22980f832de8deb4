#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

// How a browser can be reached: both families take our extension; Chromium's also
// speaks its debugging protocol.
enum class BrowserFamily : std::uint8_t { chromium, firefox };

std::string_view browserFamilyName(BrowserFamily family);
std::optional<BrowserFamily> browserFamilyNamed(std::string_view name);

// A browser the doomscrolling guard knows by its windows' class.
struct KnownBrowser {
    // The browser's id in tab reports and requests: its window class in lower case.
    std::string_view id;
    std::string_view displayName;
    BrowserFamily family = BrowserFamily::chromium;

    bool operator==(const KnownBrowser&) const = default;
};

// The browser whose windows carry this class (WM_CLASS's second text), matched
// without regard to case; none for a program that is no browser we know.
[[nodiscard]] std::optional<KnownBrowser> knownBrowser(const QString& windowClass);

}
