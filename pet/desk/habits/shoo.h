#pragma once

#include "pet/host_link/host_protocol.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// What the doomscroll clock asks for after a tab report.
enum class Shoo : std::uint8_t { none, nudge, close };

template<>
struct EnumNaming<Shoo> {
    static constexpr std::string_view typeName = "Shoo";
    static constexpr std::array<std::string_view, 3> names { "none", "nudge", "close" };
};

// Counts the seconds the front tab shows a feed, as the host's tab reports add them up:
// a nudge once at the nag time, a close at the close time (again at every report until
// the count is reset), and a fresh count after a spell off the feeds. In fast mode a
// setting's minute lasts 2 s instead of 60 s, so the whole cycle can be watched.
class ScrollClock {
public:
    static constexpr double defaultNagMinutes = 15;
    static constexpr double defaultCloseMinutes = 20;

    explicit ScrollClock(bool fast = false);

    // Thresholds from the settings' minutes; a nag below a minute counts as one, and the
    // close comes at least a minute after the nag. Numbers that are no numbers count as
    // the defaults.
    void setMinutes(double nag, double close);
    // One report: whether the page was a feed and the seconds since the report before.
    Shoo report(bool onFeed, double seconds);
    void reset();

    [[nodiscard]] bool isFast() const { return m_fast; }
    [[nodiscard]] double nudgeAt() const { return m_nudgeAt; }
    [[nodiscard]] double closeAt() const { return m_closeAt; }
    [[nodiscard]] double resetAfter() const { return m_resetAfter; }
    [[nodiscard]] double scrolled() const { return m_scrolled; }
    [[nodiscard]] double away() const { return m_away; }
    [[nodiscard]] bool nudged() const { return m_nudged; }

private:
    bool m_fast = false;
    double m_nudgeAt = 0;
    double m_closeAt = 0;
    double m_resetAfter = 0;
    double m_scrolled = 0;
    double m_away = 0;
    bool m_nudged = false;
};

namespace shoo {

// The sites that count as feeds whatever the user lists, and the video site whose short
// videos alone count: one table, matched by host (the domain or any subdomain of it).
struct FeedDomains {
    std::string_view shortVideoSite;
    std::string_view shortVideoPath;
    std::array<std::string_view, 7> feeds;
};
inline constexpr FeedDomains feedDomains {
    .shortVideoSite = "youtube.com",
    .shortVideoPath = "/shorts",
    .feeds = { "instagram.com", "tiktok.com", "x.com", "twitter.com", "reddit.com", "facebook.com", "threads.net" },
};

// Whether the host is the domain or one of its subdomains (both lower case).
[[nodiscard]] bool isUnder(std::string_view host, std::string_view domain);
// Whether an http or https URL shows a feed: a built-in feed site, one of the user's
// sites, or the video site's short videos. Anything that is not such a URL is no feed.
[[nodiscard]] bool isScrolly(const std::optional<std::string>& url, const std::vector<std::string>& sites);
// Where the pet's top-left goes to stand on a browser window's tab strip: its centre a
// fifth of the window's width from the left edge (at least half a pet, at most 240
// points) and just below the window's top, kept on the screen area when one is given.
[[nodiscard]] DeskPoint tabStripSpot(const DeskRect& window, const std::optional<DeskRect>& area, double size);

}

}
