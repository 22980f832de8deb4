/*
 * Runs a reporting cycle: each timer tick finds the program in front, has the scripting interface
 * read its tab, and sends the result to the desk, whose verdict is kept as the last tab. Reading
 * and judging finish later, so a ticket counter shared by reports and resets drops answers that
 * were overtaken. The denied browser is remembered as well, so that an unreadable one is not asked
 * again until it has left the front. The menu's actions store a setting first and then, while the
 * guard is on, report at once, so the desk need not wait for the next tick.
 */
#include "host/guard/doomscroll_guard.h"

#include "host/guard/closed_tabs.h"
#include "host/guard/desk_browser.h"
#include "host/guard/desktop_windows.h"
#include "toolkit/clock.h"
#include "toolkit/post_later.h"

#include <QPointer>
#include <algorithm>

namespace pemmo {

DoomscrollGuard::DoomscrollGuard(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    connect(&m_timer, &QTimer::timeout, this, &DoomscrollGuard::reportTab);
}

void DoomscrollGuard::start()
{
    syncShoo(false);
}

void DoomscrollGuard::syncShoo(bool now)
{
    m_timer.stop();
    if (m_parts.browser.isOn()) {
        // The timer runs on isOn(), while each tick asks active(): a guard that is on but not
        // active keeps ticking, so full reports resume without another call.
        m_timer.start(m_parts.browser.fast() ? fastReportIntervalMs : reportIntervalMs);
        if (now)
            reportTab();
        return;
    }
    // Taking a ticket here also stops a verdict still on its way from bringing the old tab back
    // after the guard went off.
    forgetLastTab();
    if (now)
        sendOff();
}

void DoomscrollGuard::sendOff()
{
    if (m_parts.sendTab)
        m_parts.sendTab(TabReport { .off = true }, {});
}

void DoomscrollGuard::forgetLastTab()
{
    m_lastTab.reset();
    ++m_ticket;
}

void DoomscrollGuard::deny(const std::string& browser)
{
    // m_denied outlasts a change of front program, so a browser denied again on its return is not
    // logged twice in a row.
    if (m_denied != browser)
        qInfo("shoo: nothing can read %s (no extension, no debugging port); it is tried again when next in front", browser.c_str());
    m_denied = browser;
    m_deniedInFront = true;
}

bool DoomscrollGuard::stillDenied(const std::optional<FrontBrowser>& front)
{
    // Only the in-front flag falls here; m_denied stays, and with it the menu's hint. After a
    // switch from the denied browser to an editor and back, this returns false and the browser is
    // read again.
    if (!front || !m_denied || front->browser.id != *m_denied)
        m_deniedInFront = false;
    return front && m_deniedInFront;
}

void DoomscrollGuard::answered(const std::string& browser)
{
    // Another browser's answer says nothing about the denied one, so it leaves the denial
    // standing.
    if (m_denied == browser)
        m_denied.reset();
}

TabReport DoomscrollGuard::baseReport() const
{
    const DeskBrowser& browser = m_parts.browser;
    TabReport report;
    report.fast = browser.fast();
    report.nagMinutes = browser.nagMinutes();
    report.closeMinutes = browser.closeMinutes();
    report.sites = browser.sites();
    return report;
}

std::optional<FrontBrowser> DoomscrollGuard::frontBrowser() const
{
    const std::optional<FrontProgram> front = m_parts.windows.front();
    if (!front)
        return std::nullopt;
    const std::optional<KnownBrowser> known = knownBrowser(front->windowClass);
    if (!known)
        return std::nullopt;
    return FrontBrowser { *known, front->pid };
}

void DoomscrollGuard::reportTab()
{
    // This comes before the isShown check, so the desk hears "off" even while the pet is hidden.
    if (!m_parts.browser.active()) {
        forgetLastTab();
        sendOff();
        return;
    }
    if (m_parts.isShown && !m_parts.isShown())
        return;
    TabReport report = baseReport();
    const std::optional<FrontBrowser> front = frontBrowser();
    // A browser nothing can read counts as any other program until it is next in front.
    if (stillDenied(front) || !front) {
        // This path leaves m_lastTab alone; the menu compares its browser with the one in front
        // before using it.
        if (m_parts.sendTab)
            m_parts.sendTab(report, {});
        return;
    }
    if (front->pid && m_parts.desk)
        report.window = frontWindowOf(m_parts.windows.frontToBack(), *front->pid, m_parts.desk());

    // Taken before the read starts: if tick 5 begins while the read of tick 4 is still out, the
    // answer carrying ticket 4 is dropped.
    const std::uint64_t ticket = ++m_ticket;
    const QPointer<DoomscrollGuard> self(this);
    m_parts.scripting.readTab(*front, [self, ticket, report, browser = std::string(front->browser.id)](const TabRead& read) mutable {
        if (!self || ticket != self->m_ticket || !self->m_parts.browser.active())
            return;
        // Only `unreachable` denies the browser. A read that failed goes on below as reached, so
        // one slow answer does not stop the next attempts.
        if (read.reach == ScriptReach::unreachable) {
            self->deny(browser);
            report.window.reset();
            if (self->m_parts.sendTab)
                self->m_parts.sendTab(report, {});
            return;
        }
        self->answered(browser);
        report.browser = browser;
        report.url = read.url;
        if (!self->m_parts.sendTab)
            return;
        // The verdict takes another round trip, so the ticket is checked a second time. A tab
        // without a URL clears the last tab, as there is no site to offer.
        self->m_parts.sendTab(report, [self, ticket, browser, url = read.url](bool isFeed) {
            if (!self || ticket != self->m_ticket)
                return;
            if (url)
                self->m_lastTab = LastTab { browser, *url, isFeed };
            else
                self->m_lastTab.reset();
        });
    });
}

void DoomscrollGuard::toggleShoo()
{
    const bool on = !m_parts.browser.isOn();
    m_parts.browser.setOn(on);
    // With m_denied empty, stillDenied() is false whatever the in-front flag says, so the report
    // below tries the browser in front straight away.
    if (on)
        m_denied.reset();
    syncShoo(true);
}

void DoomscrollGuard::snooze()
{
    DeskBrowser& browser = m_parts.browser;
    // The same action starts and ends a snooze: at 1,000,000 ms it is set to end at 4,600,000, and
    // a second call before that clears it.
    if (browser.snoozedUntilMs())
        browser.setSnoozedUntilMs(std::nullopt);
    else
        browser.setSnoozedUntilMs(m_parts.clock.nowMs() + snoozeMs);
    reportChanged();
}

void DoomscrollGuard::reportChanged()
{
    if (m_parts.browser.isOn())
        reportTab();
}

void DoomscrollGuard::setNag(std::int64_t minutes)
{
    m_parts.browser.setNagMinutes(minutes);
    reportChanged();
}

void DoomscrollGuard::setClose(std::int64_t minutes)
{
    // Closing must come after nagging: with a nag at 10 minutes, 10 is ignored and 15 is stored.
    if (minutes <= m_parts.browser.nagMinutes())
        return;
    m_parts.browser.setStoredCloseMinutes(minutes);
    reportChanged();
}

void DoomscrollGuard::countSite(const std::string& site)
{
    std::vector<std::string> sites = m_parts.browser.sites();
    if (std::find(sites.begin(), sites.end(), site) != sites.end())
        return;
    sites.push_back(site);
    m_parts.browser.setSites(sites);
    reportChanged();
}

void DoomscrollGuard::uncountSite(const std::string& site)
{
    std::vector<std::string> sites = m_parts.browser.sites();
    std::erase(sites, site);
    m_parts.browser.setSites(sites);
    reportChanged();
}

void DoomscrollGuard::statusMenuOpening()
{
    const std::optional<FrontBrowser> front = frontBrowser();
    // Noted whether or not the guard is active. The report below only starts a read, so its
    // verdict reaches lastTab() later.
    m_frontAtMenu = front ? std::optional<std::string>(front->browser.id) : std::nullopt;
    if (m_parts.browser.active())
        reportTab();
}

void DoomscrollGuard::frontTab(std::function<void(std::optional<BrowserTab>)> reply)
{
    const std::optional<FrontBrowser> front = m_parts.browser.active() ? frontBrowser() : std::nullopt;
    // stillDenied() comes first so that it is asked even with no browser in front; that call is
    // what ends a denial spell.
    if (stillDenied(front) || !front) {
        postLater([reply = std::move(reply)] { reply(std::nullopt); });
        return;
    }
    const QPointer<DoomscrollGuard> self(this);
    m_parts.scripting.readTab(*front, [self, reply = std::move(reply), browser = std::string(front->browser.id)](const TabRead& read) {
        if (self && read.reach == ScriptReach::unreachable)
            self->deny(browser);
        else if (self)
            self->answered(browser);
        // No ticket is checked here: the desk waits for this reply, so it is given even when newer
        // reports have started or the guard is gone.
        reply(read.url ? std::optional<BrowserTab>(BrowserTab { browser, *read.url }) : std::nullopt);
    });
}

void DoomscrollGuard::closeTab(const Value& arguments, std::function<void(bool closed)> reply)
{
    const std::optional<BrowserTab> tab = BrowserTab::fromValue(arguments);
    const std::optional<FrontBrowser> front = tab && m_parts.browser.active() ? frontBrowser() : std::nullopt;
    // The user may have changed browsers since the desk asked, so the request must name the one in
    // front. Arguments that give no tab leave `front` empty, which keeps tab->browser from being
    // read.
    if (stillDenied(front) || !front || front->browser.id != tab->browser) {
        postLater([reply = std::move(reply)] { reply(false); });
        return;
    }
    const QPointer<DoomscrollGuard> self(this);
    m_parts.scripting.closeTab(*front, tab->url,
        [self, reply = std::move(reply), url = tab->url, browser = tab->browser,
            name = std::string(front->browser.displayName)](const TabClosing& closing) {
            if (!self) {
                reply(false);
                return;
            }
            // Only a tab that did close enters the history, and it is there before the desk gets
            // its reply.
            if (closing.closed) {
                qInfo("shoo: closed a tab in %s", name.c_str());
                self->m_parts.closedTabs.add(
                    ClosedTab { QDateTime::fromMSecsSinceEpoch(self->m_parts.clock.nowMs(), Qt::UTC), url, closing.title, name });
            }
            if (closing.reach == ScriptReach::unreachable)
                self->deny(browser);
            reply(closing.closed);
        });
}

}
