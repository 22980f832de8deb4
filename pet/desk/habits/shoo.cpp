/*
 * Decides when scrolling on feed sites has gone on too long, and where the pet stands to interrupt
 * it. isScrolly() judges a tab's address, ScrollClock adds up the reported seconds and answers
 * with nothing, a nudge or a close, and tabStripSpot() gives the place on the browser window. The
 * clock holds no timer of its own: it advances by the seconds passed to report().
 */
#include "pet/desk/habits/shoo.h"

#include "toolkit/numbers.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Seconds of one setting minute, and of time off the feeds that starts a fresh count.
constexpr double minuteS = 60;
constexpr double fastMinuteS = 2;
constexpr double resetS = 120;
constexpr double fastResetS = 10;
// The tab strip: the pet's centre a share of the window's width from its left edge,
// between half a pet and this many points, and its top this far below the window's top.
constexpr double stripShare = 0.2;
constexpr double stripInsetMost = 240;
constexpr double stripDrop = 44;

}

ScrollClock::ScrollClock(bool fast)
    : m_fast(fast)
    , m_resetAfter(fast ? fastResetS : resetS)
{
    setMinutes(defaultNagMinutes, defaultCloseMinutes);
}

void ScrollClock::setMinutes(double nag, double close)
{
    const double unit = m_fast ? fastMinuteS : minuteS;
    const double n = std::max(finiteOr(nag, defaultNagMinutes), 1.0);
    // A nag of 15 with a close of 10 gives 900 s and, as the close is lifted to 16 minutes, 960 s.
    // The count so far is kept.
    m_nudgeAt = n * unit;
    m_closeAt = std::max(finiteOr(close, defaultCloseMinutes), n + 1) * unit;
}

Shoo ScrollClock::report(bool onFeed, double seconds)
{
    const double s = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (!onFeed) {
        // Time away has to come in one stretch, since a feed report sets it back to zero. A
        // shorter break keeps the scrolled time.
        m_away += s;
        if (m_away >= m_resetAfter)
            reset();
        return Shoo::none;
    }
    m_away = 0;
    m_scrolled += s;
    // Tested before the nudge, so one long report that passes both times asks for the close at
    // once.
    if (m_scrolled >= m_closeAt)
        return Shoo::close;
    if (m_scrolled >= m_nudgeAt && !m_nudged) {
        m_nudged = true;
        return Shoo::nudge;
    }
    return Shoo::none;
}

void ScrollClock::reset()
{
    m_scrolled = 0;
    m_away = 0;
    m_nudged = false;
}

namespace shoo {

bool isUnder(std::string_view host, std::string_view domain)
{
    if (domain.empty() || host.size() < domain.size())
        return false;
    if (host == domain)
        return true;
    // The dot keeps netflix.com from matching x.com, while old.reddit.com does match reddit.com.
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool isScrolly(const std::optional<std::string>& url, const std::vector<std::string>& sites)
{
    if (!url || url->empty())
        return false;
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const std::string host = parsed.host().toLower().toStdString();
    if (host.empty())
        return false;
    // For this site the path alone decides, and the user's list is not consulted.
    if (isUnder(host, feedDomains.shortVideoSite))
        return parsed.path().startsWith(QLatin1String(feedDomains.shortVideoPath.data(),
            static_cast<qsizetype>(feedDomains.shortVideoPath.size())));
    for (const std::string_view feed : feedDomains.feeds) {
        if (isUnder(host, feed))
            return true;
    }
    for (const std::string& site : sites) {
        QString domain = QString::fromStdString(site).trimmed().toLower();
        if (domain.startsWith(QLatin1String("www.")))
            domain.remove(0, 4);
        if (!domain.isEmpty() && isUnder(host, domain.toStdString()))
            return true;
    }
    return false;
}

DeskPoint tabStripSpot(const DeskRect& window, const std::optional<DeskRect>& area, double size)
{
    // For a 100 pt pet, a window 1000 wide gives an inset of 200 and a left edge 150 in; at 1600
    // wide, 320 is cut to 240.
    const double inset = clampTo(stripShare * window.w, 0.5 * size, stripInsetMost);
    DeskPoint spot { window.x + inset - 0.5 * size, window.y + stripDrop };
    if (area) {
        spot.x = clampTo(spot.x, area->x, area->x + area->w - size);
        spot.y = clampTo(spot.y, area->y, area->y + area->h - size);
    }
    return spot;
}

}

}
