/*
 * Adds up the time between tab reports in one clock and acts on its verdict: a nudge is carried
 * out at once, while a close starts a chain of callbacks. The walk leaves an act for the pet's
 * next rest, that act leaves another for the end of a hop, and the last one asks the host for the
 * front tab and then to close it. Once that last act runs, each outcome that finds this object
 * alive ends in closed, which restarts the wandering the walk cancelled.
 */
#include "pet/desk/habits/shoo_walk.h"

#include "pet/desk/life/behaviour_desk.h"
#include "pet/desk/motion/roam.h"
#include "pet/host_link/desk_channel.h"

#include <QString>
#include <QUrl>

#include <algorithm>

namespace pemmo {

namespace {

// Reports further apart than this start the count afresh (the pet was hidden, the
// computer slept); no report counts for more.
constexpr double longestGapS = 60;

// The lower-case host of a URL; empty when there is none.
std::string hostOf(const std::string& url)
{
    return QUrl(QString::fromStdString(url)).host().toLower().toStdString();
}

}

ShooWalk::ShooWalk(BehaviourDesk& desk, DeskChannel& host)
    : m_desk(desk)
    , m_host(host)
{
}

ShooWalk::~ShooWalk()
{
    *m_alive = false;
}

bool ShooWalk::mayShoo() const
{
    // Asked when a verdict comes and again just before the tab is closed, because a call or a hold
    // may begin during the walk.
    return !m_desk.inCall() && !m_desk.quiet() && !m_desk.paused() && !m_desk.held()
        && m_desk.roam().motion() != RoamMotion::fling && !m_desk.onErrand();
}

bool ShooWalk::tab(const TabReport& report)
{
    if (report.off) {
        m_clock.reset();
        m_tabSeenMs.reset();
        m_desk.dropAfterRest();
        return false;
    }
    // The clock is replaced only when the pace changes; a new one at each report would lose the
    // time counted so far.
    if (report.fast != m_clock.isFast())
        m_clock = ScrollClock(report.fast);
    m_clock.setMinutes(static_cast<double>(report.nagMinutes), static_cast<double>(report.closeMinutes));
    m_feedSites = report.sites;
    const std::int64_t now = m_desk.nowMs();
    // The first report after a start or an off report has no predecessor and adds 0 s.
    const double gap = m_tabSeenMs ? static_cast<double>(now - *m_tabSeenMs) / 1000 : 0;
    m_tabSeenMs = now;
    if (gap > longestGapS)
        m_clock.reset();
    const bool feed = shoo::isScrolly(report.url, m_feedSites);
    // A clock set back makes the gap negative, which the clamp counts as 0.
    const Shoo verdict = m_clock.report(feed, std::clamp(gap, 0.0, longestGapS));
    if (verdict == Shoo::none || !mayShoo())
        return feed;
    switch (verdict) {
    case Shoo::none:
        break;
    case Shoo::nudge:
        m_desk.say(Topic::scroll);
        m_desk.trigger(EyeGesture::sideEye);
        m_desk.repace();
        break;
    case Shoo::close:
        // Without a window there is nowhere to walk; the next report asks again.
        if (report.window && report.browser && report.url && !m_desk.hasAfterRest()) {
            // The count restarts as the walk begins and is not given back if the tab turns out to
            // have changed.
            m_clock.reset();
            shoo(*report.browser, *report.window, hostOf(*report.url));
        }
        break;
    }
    return feed;
}

void ShooWalk::shoo(const std::string& browser, const DeskRect& window, const std::string& site)
{
    Roam& roam = m_desk.roam();
    // The probe lies at the middle of the window's top, 20 points down: a window at (100, 50), 800
    // wide, is looked up at (500, 70).
    const std::optional<int> under = roam.areaAt(window.x + window.w / 2, window.y + 20);
    const std::optional<DeskRect> area
        = under ? std::optional<DeskRect>(roam.room.areas[static_cast<std::size_t>(*under)]) : std::nullopt;
    const DeskPoint spot = shoo::tabStripSpot(window, area, roam.room.size);
    m_desk.cancelWander();
    m_desk.setAfterRest([this, browser, site] {
        m_desk.say(Topic::enough);
        // The hop goes to where the pet already stands; its landing is the rest that runs
        // closeTab.
        m_desk.setAfterRest([this, browser, site] { closeTab(browser, site); });
        Roam& here = m_desk.roam();
        here.travelTo(here.x(), here.y(), Route::hop);
        m_desk.repace();
    });
    roam.travelTo(spot.x, spot.y);
    m_desk.repace();
}

void ShooWalk::closeTab(const std::string& browser, const std::string& site)
{
    if (!mayShoo()) {
        closed(false);
        return;
    }
    // The shared flag is released with this object, so lock() then gives null and the callbacks
    // return before using `this`.
    const std::weak_ptr<bool> alive = m_alive;
    m_host.frontTab([this, alive, browser, site](const Result<std::optional<BrowserTab>>& front) {
        if (!alive.lock())
            return;
        // The order matters: the answer and the tab in it are checked before either is
        // dereferenced.
        const bool same = front && *front && (*front)->browser == browser
            && shoo::isScrolly((*front)->url, m_feedSites) && hostOf((*front)->url) == site;
        if (!same) {
            closed(false);
            return;
        }
        m_host.closeTab(**front, [this, alive](const Result<bool>& done) {
            if (alive.lock())
                closed(done && *done);
        });
    });
}

void ShooWalk::closed(bool isClosed)
{
    if (isClosed) {
        m_desk.trigger(EyeGesture::happy);
        m_desk.remember(Moment::shooed);
    }
    m_desk.scheduleWander();
    m_desk.repace();
}

}
