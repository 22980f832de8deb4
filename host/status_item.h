#pragma once

#include "host/front_windows.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pemmo {

class DeskVisibility;
class HostSettings;

// The pet's item in the desktop's tray: the pet's face, its name (and folder) as its
// tooltip, and a menu of the host's everyday switches. The menu keeps no state of its own: its titles and check marks are read from
// the host's settings each time it opens. Closing it hands the front back to the window
// the user was working in.
class StatusItem : public QObject {
    Q_OBJECT
public:
    struct Parts {
        HostSettings& settings;
        DeskVisibility& visibility;
        FrontWindows& front;
        // The desk window's id; none before it is shown.
        std::function<std::optional<FrontWindows::WindowId>()> deskWindow;
        std::function<void()> fetch;
        std::function<void()> openFocusSettings;
        std::function<void()> quit;
        // The doomscrolling guard: whether it is on, and how its submenu fills as it
        // opens. Without a guard the row stays greyed out.
        std::function<bool()> guardActive;
        std::function<void(QMenu& menu)> fillGuard;
        // The menu is opening: the guard notes the browser in front and reports the tab.
        std::function<void()> guardOpening;
        // Whether a backend is set for crash reports to go to; without one their row
        // stays greyed out, unticked, and says why, and a switch the user never set is
        // kept off.
        bool hasReportAddress = false;
        // The folder of a pet kept in a folder of its own ($PEMMO_HOME), which its tooltip
        // names, so that two pets' items in one tray are told apart.
        std::optional<QString> ownFolder;
    };

    // The menu's rows that do something, in menu order.
    enum class Row : std::uint8_t { fetch, hidePet, quiet, hideInCalls, doomscrolling, focus, crashReports, quit };

    explicit StatusItem(Parts parts, QObject* parent = nullptr);

    // Puts the item in the tray. Where the desktop has no tray, one log line says so;
    // a tray that starts later still takes the item.
    void show();
    // The pet's face replaces the drawn eyes.
    void setFace(const QImage& face);
    // Adds the row the pet's menu names by a host row id ("host:doomscrolling",
    // "host:crashReports") to that menu, for desktops where no tray shows this one's;
    // false for an id of no row.
    bool addHostRow(QMenu& menu, const std::string& id);

    [[nodiscard]] QMenu& menu() { return m_menu; }
    [[nodiscard]] QSystemTrayIcon& tray() { return m_tray; }
    [[nodiscard]] QAction& action(Row row) const;

    static constexpr int handBackAfterMs = 150;

private:
    // The menu is about to open: remember the window in front, then read the settings.
    void opening();
    void refresh();
    void closed();
    [[nodiscard]] bool isOwnWindow(FrontWindows::WindowId window) const;

    // The doomscrolling submenu, filled each time it opens.
    QMenu* addGuardMenu(QMenu& menu);
    QAction* addReportsRow(QMenu& menu);
    void showReports(QAction& row) const;

    void toggleQuiet();
    void toggleCalls();
    void toggleReports();

    Parts m_parts;
    QMenu m_menu;
    QMenu* m_guardMenu = nullptr;
    QSystemTrayIcon m_tray;
    std::array<QAction*, 8> m_actions {};
    // The window in front when the menu last opened, unless it was one of ours.
    std::optional<FrontWindows::WindowId> m_frontAtMenu;
};

}
