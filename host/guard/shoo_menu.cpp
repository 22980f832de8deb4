/*
 * Builds the guard's submenu from the current settings and the closed tabs history. The main menu
 * is emptied and rebuilt on each fill, so its check marks and enabled states are a snapshot, and
 * clicks go to DoomscrollGuard, which stores the change. The closed tabs submenu is a lasting
 * member that fills itself whenever it is about to open. The site item relies on the browser the
 * guard noted in statusMenuOpening(), so that call has to come before fill().
 */
#include "host/guard/shoo_menu.h"

#include "host/desktop_opener.h"
#include "host/guard/closed_tabs.h"
#include "host/guard/closed_tabs_window.h"
#include "host/guard/desk_browser.h"
#include "host/guard/doomscroll_guard.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/clock.h"

#include <QDir>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace pemmo {

namespace {

const QString switchTitle = QStringLiteral("Shoo Me Off Doomscrolling");
const QString installTitle = QStringLiteral("Install the Browser Extension\u2026");
const QString nagTitle = QStringLiteral("Nag After");
const QString closeTitle = QStringLiteral("Close Tab After");
const QString feedsTitle = QStringLiteral("Your Feeds");
const QString stopCountingHint = QStringLiteral("Click One to Stop Counting It");
const QString snoozeTitle = QStringLiteral("Leave Me Alone for an Hour");
const QString closedTitle = QStringLiteral("Closed Tabs");
const QString noneYetTitle = QStringLiteral("None Yet");
const QString showAllTitle = QStringLiteral("Show All\u2026");
const QString clearTitle = QStringLiteral("Clear History");
const QString ellipsis = QStringLiteral("\u2026");

// Outside texts in a menu: a single "&" would mark a shortcut letter and vanish.
QString plain(const QString& text)
{
    // "Q & A" becomes "Q && A", which the menu shows with a single "&".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString plain(const std::string& text)
{
    return plain(QString::fromStdString(text));
}

QString minutesTitle(std::int64_t minutes)
{
    return QStringLiteral("%1 Minutes").arg(minutes);
}

QAction* addAction(QMenu& menu, const QString& title, bool enabled)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(enabled);
    return action;
}

}

ShooMenu::ShooMenu(DoomscrollGuard& guard, DesktopOpener& opener, QUrl extensionGuide, QObject* parent)
    : QObject(parent)
    , m_guard(guard)
    , m_opener(opener)
    , m_extensionGuide(std::move(extensionGuide))
    , m_closedMenu(closedTitle)
{
    // Loading the history on opening keeps the list current even if tabs were closed after the
    // parent menu was filled.
    connect(&m_closedMenu, &QMenu::aboutToShow, this, [this] { fillClosed(m_closedMenu); });
}

// Defined here, where ClosedTabsWindow is a complete type, as the owning pointer needs to delete
// it.
ShooMenu::~ShooMenu() = default;

ClosedTabsWindow& ShooMenu::window()
{
    // Made on first use and then kept, so "Show All" brings back the same window.
    if (!m_window)
        m_window = std::make_unique<ClosedTabsWindow>(m_guard.closedTabs(), m_opener, m_guard.clock());
    return *m_window;
}

QUrl ShooMenu::extensionGuideIn(const AssetBundle& assets)
{
    return QUrl::fromLocalFile(QDir(assets.root()).filePath(QStringLiteral("extension")));
}

QString ShooMenu::shortTitle(const QString& title)
{
    // Counts whole characters as a reader sees them, so an emoji or an accented letter made of
    // several code units is not cut in half.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
    int count = 0;
    qsizetype cut = -1;
    while (characters.toNextBoundary() >= 0) {
        ++count;
        // The cut leaves room for the ellipsis. With a limit of 5, "abcdef" is marked after "abcd"
        // and returned as "abcd…" when the sixth character is met, while "abcde" comes back whole.
        if (count == maxTitleCharacters - 1)
            cut = characters.position();
        if (count > maxTitleCharacters)
            return title.left(cut) + ellipsis;
    }
    return title;
}

void ShooMenu::fill(QMenu& menu)
{
    // The closed tabs submenu lives on; the others are made anew.
    for (QMenu* old : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // clear() drops the actions but not the submenu objects, hence the loop above. m_closedMenu
    // has no parent, so that loop does not find it.
    menu.clear();
    const DeskBrowser& browser = m_guard.browser();

    QAction* toggle = addAction(menu, switchTitle, true);
    toggle->setCheckable(true);
    toggle->setChecked(browser.isOn());
    connect(toggle, &QAction::triggered, &m_guard, &DoomscrollGuard::toggleShoo);
    // A browser in front could not be read: what it needs is the extension.
    if (m_guard.isDenied()) {
        QAction* install = addAction(menu, installTitle, true);
        connect(install, &QAction::triggered, this, [this] { m_opener.openUrl(m_extensionGuide); });
    }
    menu.addSeparator();

    QMenu* nag = menu.addMenu(nagTitle);
    for (const std::int64_t minutes : DeskBrowser::nagChoices) {
        QAction* choice = addAction(*nag, minutesTitle(minutes), true);
        choice->setCheckable(true);
        choice->setChecked(minutes == browser.nagMinutes());
        connect(choice, &QAction::triggered, &m_guard, [this, minutes] { m_guard.setNag(minutes); });
    }
    QMenu* close = menu.addMenu(closeTitle);
    for (const std::int64_t minutes : DeskBrowser::closeChoices) {
        // Follows the rule of DoomscrollGuard::setClose(): with a nag at 15 minutes, choices of 15
        // or less are greyed out.
        QAction* choice = addAction(*close, minutesTitle(minutes), minutes > browser.nagMinutes());
        choice->setCheckable(true);
        choice->setChecked(minutes == browser.closeMinutes());
        connect(choice, &QAction::triggered, &m_guard, [this, minutes] { m_guard.setClose(minutes); });
    }
    menu.addSeparator();

    addSiteItem(menu);
    addFeedsMenu(menu);
    addSnoozeItem(menu);
    menu.addSeparator();
    // The menu does not take ownership of a submenu added this way, so it survives the next fill.
    menu.addMenu(&m_closedMenu);
}

void ShooMenu::addSiteItem(QMenu& menu)
{
    const std::optional<DoomscrollGuard::LastTab>& last = m_guard.lastTab();
    // The last tab is offered only if it belongs to the browser in front when the menu opened;
    // with no browser noted, the comparison fails and no item appears.
    if (!m_guard.browser().isOn() || !last || m_guard.frontAtMenu() != last->browser)
        return;
    const std::optional<std::string> site = DeskBrowser::site(last->url);
    if (!site)
        return;
    const std::vector<std::string> sites = m_guard.browser().sites();
    // Three cases: a site on the user's list can be taken off; one the desk judged a feed without
    // being listed gets a greyed line, since there is no entry to remove; any other can be added.
    if (std::find(sites.begin(), sites.end(), *site) != sites.end()) {
        QAction* stop = addAction(menu, QStringLiteral("Stop Counting ") + plain(*site), true);
        connect(stop, &QAction::triggered, &m_guard, [this, site = *site] { m_guard.uncountSite(site); });
    } else if (last->isScrolly) {
        addAction(menu, plain(*site) + QStringLiteral(" Counts as a Feed"), false);
    } else {
        QAction* count = addAction(menu, QStringLiteral("Count ") + plain(*site) + QStringLiteral(" as a Feed"), true);
        connect(count, &QAction::triggered, &m_guard, [this, site = *site] { m_guard.countSite(site); });
    }
}

void ShooMenu::addFeedsMenu(QMenu& menu)
{
    std::vector<std::string> sites = m_guard.browser().sites();
    if (sites.empty())
        return;
    // Sorts a copy for display; the stored order stays as it is.
    std::sort(sites.begin(), sites.end());
    QMenu* feeds = menu.addMenu(feedsTitle);
    for (const std::string& site : sites) {
        QAction* item = addAction(*feeds, plain(site), true);
        item->setCheckable(true);
        // Each listed site starts checked, and a click, which would uncheck it, removes it from
        // the list.
        item->setChecked(true);
        connect(item, &QAction::triggered, &m_guard, [this, site] { m_guard.uncountSite(site); });
    }
    feeds->addSeparator();
    addAction(*feeds, stopCountingHint, false);
}

void ShooMenu::addSnoozeItem(QMenu& menu)
{
    const DeskBrowser& browser = m_guard.browser();
    const std::optional<std::int64_t> until = browser.snoozedUntilMs();
    const QString title = until
        ? QStringLiteral("Left Alone Until ")
            + ClosedTabs::when(QDateTime::fromMSecsSinceEpoch(*until), QDateTime::fromMSecsSinceEpoch(m_guard.clock().nowMs()))
            + QStringLiteral(" \u2014 Resume Now")
        : snoozeTitle;
    // Stays enabled during a snooze even with the guard off, so the snooze can still be ended.
    // Both titles trigger the same action, as DoomscrollGuard::snooze() switches between the two
    // states.
    QAction* snooze = addAction(menu, title, until.has_value() || browser.isOn());
    connect(snooze, &QAction::triggered, &m_guard, &DoomscrollGuard::snooze);
}

void ShooMenu::fillClosed(QMenu& menu)
{
    menu.clear();
    const std::vector<ClosedTab> tabs = m_guard.closedTabs().load();
    // An empty history leaves this greyed line and a greyed "Clear History"; "Show All" still
    // works.
    if (tabs.empty())
        addAction(menu, noneYetTitle, false);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_guard.clock().nowMs());
    // Takes the first entries in the order load() gives them, and stops early when there are fewer
    // than closedInMenu.
    for (std::size_t i = 0; i < std::min<std::size_t>(tabs.size(), closedInMenu); ++i) {
        const ClosedTab& tab = tabs[i];
        // A URL that yields no site is shown in full.
        QString title = ClosedTabs::when(tab.at, now) + QStringLiteral(" \u00b7 ") + plain(DeskBrowser::site(tab.url).value_or(tab.url));
        // Shortened before "&" is doubled: the other way round, each "&&" would count as two
        // characters and the cut could split a pair.
        if (!tab.title.empty())
            title += QStringLiteral(" \u2014 ") + plain(shortTitle(QString::fromStdString(tab.title)));
        QAction* reopen = addAction(menu, title, true);
        reopen->setData(QString::fromStdString(tab.url));
        reopen->setToolTip(QString::fromStdString(tab.url));
        // The URL is copied into the handler because `tabs` is gone by the time the item is
        // clicked.
        connect(reopen, &QAction::triggered, this, [this, url = tab.url] { ClosedTabs::reopen(url, m_opener); });
    }
    menu.addSeparator();
    QAction* showAll = addAction(menu, showAllTitle, true);
    connect(showAll, &QAction::triggered, this, [this] { window().showTabs(); });
    QAction* clear = addAction(menu, clearTitle, !tabs.empty());
    connect(clear, &QAction::triggered, this, [this] { m_guard.closedTabs().clear(); });
}

}
