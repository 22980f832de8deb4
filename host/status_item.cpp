/*
 * Keeps the tray icon and its menu. The constructor builds the rows once; each opening notes the
 * window in front and reads the rows' ticks and titles anew from the settings, the visibility and
 * the guard. A click changes the setting, not the row, so the settings stay the one source of what
 * is shown. When the menu closes, the noted window may get the front back. The guard and crash
 * report rows can also be added to another menu through addHostRow().
 */
#include "host/status_item.h"

#include "host/desk_visibility.h"
#include "host/eyes_icon.h"
#include "host/host_settings.h"
#include "host/menu_shortcuts.h"
#include "pet/host_link/host_protocol.h"

#include <QGuiApplication>
#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace pemmo {

namespace {

const QString appName = QStringLiteral("Pemmo");

const QString fetchTitle = QStringLiteral("Fetch");
const QString hideTitle = QStringLiteral("Hide Pet");
const QString showTitle = QStringLiteral("Show Pet");
const QString quietTitle = QStringLiteral("Do Not Disturb");
// Takes the place of the plain title while the quiet comes from the focus alone.
const QString focusQuietTitle = QStringLiteral("Do Not Disturb (Focus)");
const QString callsTitle = QStringLiteral("Hide During Calls");
const QString guardTitle = QStringLiteral("Doomscrolling");
const QString focusTitle = QStringLiteral("Follow This Computer\u2019s Focus\u2026");
const QString reportsTitle = QStringLiteral("Send Crash Reports");
// Same row as the title above, for when there is no address to send to.
const QString reportsNowhereTitle = QStringLiteral("Send Crash Reports (No Backend Set)");
const QString quitTitle = QStringLiteral("Quit Pemmo");

// A row's number is its place in m_actions, and action() looks it up without a check: a row has to
// be stored there before it is asked for.
std::size_t rowIndex(StatusItem::Row row)
{
    return static_cast<std::size_t>(row);
}

}

StatusItem::StatusItem(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // Adds a row, stores its action under its place and connects the click. `act` may be a lambda
    // or a member function; with `this` as the receiver the connection ends together with the
    // item.
    auto add = [this](Row row, const QString& title, auto act) {
        QAction* action = m_menu.addAction(title);
        connect(action, &QAction::triggered, this, act);
        m_actions[rowIndex(row)] = action;
        return action;
    };
    add(Row::fetch, fetchTitle, [this] {
        if (m_parts.fetch)
            m_parts.fetch();
    });
    add(Row::hidePet, hideTitle, [this] { m_parts.visibility.toggleHidden(); });
    m_menu.addSeparator();
    add(Row::quiet, quietTitle, &StatusItem::toggleQuiet)->setCheckable(true);
    add(Row::hideInCalls, callsTitle, &StatusItem::toggleCalls)->setCheckable(true);
    m_guardMenu = addGuardMenu(m_menu);
    m_actions[rowIndex(Row::doomscrolling)] = m_guardMenu->menuAction();
    add(Row::focus, focusTitle, [this] {
        if (m_parts.openFocusSettings)
            m_parts.openFocusSettings();
    });
    m_actions[rowIndex(Row::crashReports)] = addReportsRow(m_menu);
    // Without a backend the row shows the switch off: a backend set later finds it as the
    // user left it, off until they turn it on.
    if (!m_parts.hasReportAddress && !m_parts.settings.isSwitchSet(HostSettings::crashReportsKey))
        m_parts.settings.setCrashReports(false);
    m_menu.addSeparator();
    add(Row::quit, quitTitle, [this] {
        if (m_parts.quit)
            m_parts.quit();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    MenuShortcuts::install(m_menu);
    connect(&m_menu, &QMenu::aboutToShow, this, &StatusItem::opening);
    connect(&m_menu, &QMenu::aboutToHide, this, &StatusItem::closed);

    m_tray.setIcon(eyesIcon());
    m_tray.setToolTip(m_parts.ownFolder ? appName + QStringLiteral(" (") + *m_parts.ownFolder + QLatin1Char(')') : appName);
    m_tray.setContextMenu(&m_menu);
    // A plain click opens the menu too, as a right click does.
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click. A menu that is already up is left alone.
        if (reason == QSystemTrayIcon::Trigger && !m_menu.isVisible())
            m_menu.popup(QCursor::pos());
    });
    // Last, because it reaches into m_actions for rows that must all have been added.
    refresh();
}

void StatusItem::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qInfo("Host: this desktop shows no tray; the pet's switches stay in its own menu (a right click on the pet)");
    // A tray that shows the menu itself (a StatusNotifierItem's, over the bus) never hands
    // its keys to the pet: the row shows no shortcut that could not work.
    if (m_menu.platformMenu())
        action(Row::quit).setShortcut({});
    // Asked for even when no tray was found; the check above only writes to the log.
    m_tray.show();
}

void StatusItem::setFace(const QImage& face)
{
    // An empty picture keeps the icon there is.
    if (!face.isNull())
        m_tray.setIcon(QIcon(QPixmap::fromImage(face)));
}

// Adds a submenu that is emptied and filled again at each opening, so its rows never outlast one
// showing. It is a child of the menu it was added to and goes with it. Its own row can carry a
// tick, which the callers set.
QMenu* StatusItem::addGuardMenu(QMenu& menu)
{
    auto* guardMenu = new QMenu(guardTitle, &menu);
    QAction* guard = menu.addMenu(guardMenu);
    guard->setCheckable(true);
    connect(guardMenu, &QMenu::aboutToShow, this, [this, guardMenu] {
        guardMenu->clear();
        if (m_parts.fillGuard)
            m_parts.fillGuard(*guardMenu);
    });
    return guardMenu;
}

// Answers whether the id was one of the rows known here; for another id the menu is left
// untouched. The state is set right away, since refresh() reaches only the tray's own rows and not
// those added here.
bool StatusItem::addHostRow(QMenu& menu, const std::string& id)
{
    if (id == hostRow::doomscrolling) {
        // The menu opens: the guard notes the browser in front, as for the tray's menu.
        if (m_parts.guardOpening)
            m_parts.guardOpening();
        QAction* guard = addGuardMenu(menu)->menuAction();
        guard->setChecked(m_parts.guardActive && m_parts.guardActive());
        guard->setEnabled(static_cast<bool>(m_parts.fillGuard));
        return true;
    }
    if (id == hostRow::crashReports) {
        showReports(*addReportsRow(menu));
        return true;
    }
    return false;
}

QAction* StatusItem::addReportsRow(QMenu& menu)
{
    QAction* reports = menu.addAction(reportsTitle);
    reports->setCheckable(true);
    connect(reports, &QAction::triggered, this, &StatusItem::toggleReports);
    return reports;
}

// Without an address the row is grey, unticked and named otherwise, whatever the setting says.
void StatusItem::showReports(QAction& row) const
{
    row.setEnabled(m_parts.hasReportAddress);
    row.setText(m_parts.hasReportAddress ? reportsTitle : reportsNowhereTitle);
    row.setChecked(m_parts.hasReportAddress && m_parts.settings.crashReports());
}

QAction& StatusItem::action(Row row) const
{
    return *m_actions[rowIndex(row)];
}

void StatusItem::opening()
{
    // Asked anew at each opening, so a window from an earlier one is not handed the front. One of
    // the program's own windows is forgotten again, and closed() then does nothing.
    m_frontAtMenu = m_parts.front.active();
    if (m_frontAtMenu && isOwnWindow(*m_frontAtMenu))
        m_frontAtMenu.reset();
    // Comes before refresh(), which asks the guard whether it is active.
    if (m_parts.guardOpening)
        m_parts.guardOpening();
    refresh();
}

void StatusItem::refresh()
{
    const HostSettings& settings = m_parts.settings;
    QAction& quiet = action(Row::quiet);
    // Either source ticks the row, and the user's own switch decides the title: focus alone shows
    // the focus title, while both together show the plain one.
    quiet.setChecked(settings.quiet() || settings.focusQuiet());
    quiet.setText(settings.focusQuiet() && !settings.quiet() ? focusQuietTitle : quietTitle);
    action(Row::hideInCalls).setChecked(settings.hideInCalls());
    // The title names what a click will do, not how things are now.
    action(Row::hidePet).setText(m_parts.visibility.isHiddenByUser() ? showTitle : hideTitle);
    QAction& guard = action(Row::doomscrolling);
    guard.setChecked(m_parts.guardActive && m_parts.guardActive());
    // With nothing to fill the submenu, its row is greyed out.
    guard.setEnabled(static_cast<bool>(m_parts.fillGuard));
    showReports(action(Row::crashReports));
}

void StatusItem::closed()
{
    if (!m_frontAtMenu)
        return;
    // The front goes back only while nobody else took it: the desk window or no
    // window at all is in front, not a window the menu opened nor another program's.
    const FrontWindows::WindowId before = *m_frontAtMenu;
    // With `this` as the context, the call is dropped if the item is gone by then.
    QTimer::singleShot(handBackAfterMs, this, [this, before] {
        const std::optional<FrontWindows::WindowId> now = m_parts.front.active();
        if (!now || (m_parts.deskWindow && now == m_parts.deskWindow()))
            m_parts.front.activate(before);
    });
}

bool StatusItem::isOwnWindow(FrontWindows::WindowId window) const
{
    for (const QWindow* own : QGuiApplication::allWindows()) {
        // Only windows that exist on the display; winId() would make the others.
        if (own->handle() && own->winId() == window)
            return true;
    }
    return false;
}

// Flips the user's own switch whatever the tick shows: while only the focus keeps the pet quiet,
// the row is ticked and a click turns the user's switch on as well.
void StatusItem::toggleQuiet()
{
    m_parts.settings.setQuiet(!m_parts.settings.quiet());
}

void StatusItem::toggleCalls()
{
    m_parts.settings.setHideInCalls(!m_parts.settings.hideInCalls());
    // After the setting is stored, so that the check can go by the new value during a call that is
    // already running.
    m_parts.visibility.checkCall();
}

void StatusItem::toggleReports()
{
    m_parts.settings.setCrashReports(!m_parts.settings.crashReports());
}

}
