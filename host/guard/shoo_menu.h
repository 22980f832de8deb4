#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

namespace pemmo {

class AssetBundle;
class ClosedTabsWindow;
class DesktopOpener;
class DoomscrollGuard;

// The "Doomscrolling" submenu of the status menu and its "Closed Tabs" submenu. Both
// are rebuilt from the guard's settings and state every time they open, and every
// item's enabled state is set here.
class ShooMenu : public QObject {
    Q_OBJECT
public:
    // `extensionGuide`: what "Install the Browser Extension…" opens.
    ShooMenu(DoomscrollGuard& guard, DesktopOpener& opener, QUrl extensionGuide, QObject* parent = nullptr);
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
    // The folder of the browser extension among the program's assets, with the page that
    // says how to add it to a browser.
    [[nodiscard]] static QUrl extensionGuideIn(const AssetBundle& assets);
    // The first `maxTitleCharacters` - 1 characters and an ellipsis, when longer.
    [[nodiscard]] static QString shortTitle(const QString& title);

private:
    void addSiteItem(QMenu& menu);
    void addFeedsMenu(QMenu& menu);
    void addSnoozeItem(QMenu& menu);

    DoomscrollGuard& m_guard;
    DesktopOpener& m_opener;
    QUrl m_extensionGuide;
    QMenu m_closedMenu;
    std::unique_ptr<ClosedTabsWindow> m_window;
};

}
