#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <memory>

namespace pemmo {

class ClosedTabsWindow;
class DesktopOpener;
class DoomscrollGuard;

// The "Doomscrolling" submenu of the status menu and its "Closed Tabs" submenu. Both
// are rebuilt from the guard's settings and state every time they open, and every
// item's enabled state is set here.
class ShooMenu : public QObject {
    Q_OBJECT
public:
    ShooMenu(DoomscrollGuard& guard, DesktopOpener& opener, QObject* parent = nullptr);
    ~ShooMenu() override;

    // Rebuilds the doomscrolling submenu into `menu`.
    void fill(QMenu& menu);
    // Rebuilds the closed tabs submenu.
    void fillClosed(QMenu& menu);

    QMenu& closedMenu() { return m_closedMenu; }
    // The closed-tabs window, made on first use.
    ClosedTabsWindow& window();

    // A title of more than this many characters (as the reader sees them) is cut.
    static constexpr int maxTitleCharacters = 48;
    static constexpr int closedInMenu = 15;
    // The first `maxTitleCharacters` - 1 characters and an ellipsis, when longer.
    [[nodiscard]] static QString shortTitle(const QString& title);

private:
    void addSiteItem(QMenu& menu);
    void addFeedsMenu(QMenu& menu);
    void addSnoozeItem(QMenu& menu);

    DoomscrollGuard& m_guard;
    DesktopOpener& m_opener;
    QMenu m_closedMenu;
    std::unique_ptr<ClosedTabsWindow> m_window;
};

}
