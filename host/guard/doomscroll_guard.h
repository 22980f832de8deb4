#pragma once

#include "host/desk_geometry.h"
#include "host/guard/browser_scripting.h"
#include "pet/host_link/host_messages.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pemmo {

class ClosedTabs;
class Clock;
class DeskBrowser;
class DesktopWindows;

// The host's share of the doomscrolling guard: it reports the front browser tab to the
// desk at a steady pace, answers the desk's "frontTab" and "closeTab", and keeps the
// guard's on, off and snoozed states. When nothing can script the browser in front (it has
// neither the extension nor a debugging port), the guard stays on, its menu says how to
// add the extension, and that browser is tried again when it is next in front.
class DoomscrollGuard : public QObject {
    Q_OBJECT
public:
    struct Parts {
        DeskBrowser& browser;
        BrowserScripting& scripting;
        const DesktopWindows& windows;
        ClosedTabs& closedTabs;
        const Clock& clock;
        // The pet is shown: full reports go out only then.
        std::function<bool()> isShown;
        // The desk as the screens are now, for the browser window's place.
        std::function<DeskGeometry()> desk;
        // Sends "tab"; with a reply handler the desk's answer is asked for.
        std::function<void(const TabReport& report, std::function<void(bool isFeed)> isFeed)> sendTab;
    };

    // The last report the desk answered: the browser, its URL and the desk's verdict.
    struct LastTab {
        std::string browser;
        std::string url;
        bool isScrolly = false;

        bool operator==(const LastTab&) const = default;
    };

    static constexpr int reportIntervalMs = 15000;
    static constexpr int fastReportIntervalMs = 5000;
    static constexpr std::int64_t snoozeMs = 3600 * 1000;

    explicit DoomscrollGuard(Parts parts, QObject* parent = nullptr);

    // Starts the report timer when the guard was left on; the first report comes with its first tick.
    void start();

    // The submenu's actions.
    void toggleShoo();
    void snooze();
    void setNag(std::int64_t minutes);
    void setClose(std::int64_t minutes);
    void countSite(const std::string& site);
    void uncountSite(const std::string& site);

    // The status menu is opening: notes the browser in front and reports at once while active.
    void statusMenuOpening();
    // Sends one report now (the timer's tick).
    void reportTab();

    // The desk's requests; each answers exactly once.
    void frontTab(std::function<void(std::optional<BrowserTab>)> reply);
    void closeTab(const Value& arguments, std::function<void(bool closed)> reply);

    DeskBrowser& browser() { return m_parts.browser; }
    ClosedTabs& closedTabs() { return m_parts.closedTabs; }
    const Clock& clock() const { return m_parts.clock; }
    // Nothing could script a browser that was in front; cleared once it answers, and when
    // the user turns the guard on.
    bool isDenied() const { return m_denied.has_value(); }
    const std::optional<LastTab>& lastTab() const { return m_lastTab; }
    // The browser in front when the status menu last opened; none for any other program.
    const std::optional<std::string>& frontAtMenu() const { return m_frontAtMenu; }
    const QTimer& reportTimer() const { return m_timer; }

private:
    void syncShoo(bool now);
    void sendOff();
    void forgetLastTab();
    // Nothing can script that browser, in front now.
    void deny(const std::string& browser);
    // Whether the browser in front is the one nothing could script, still in front since.
    // Asked at every look at the front program (none included), so that a spell of
    // another program in front is noticed.
    [[nodiscard]] bool stillDenied(const std::optional<FrontBrowser>& front);
    // A script reached that browser after all.
    void answered(const std::string& browser);
    void reportChanged();
    [[nodiscard]] TabReport baseReport() const;
    [[nodiscard]] std::optional<FrontBrowser> frontBrowser() const;

    Parts m_parts;
    QTimer m_timer;
    // The browser nothing could script, and whether it has stayed in front since.
    std::optional<std::string> m_denied;
    bool m_deniedInFront = false;
    std::optional<LastTab> m_lastTab;
    std::optional<std::string> m_frontAtMenu;
    // Each report that reads the browser takes the next ticket, and forgetting the last
    // tab takes one too: an answer that comes back with an older ticket is stale.
    std::uint64_t m_ticket = 0;
};

}
