/*
 * These tests drive the guard's menu and its closed tabs window as a user would: they put a test
 * rig into some state, fill the menu, compare its rows as plain values, then trigger actions and
 * read the effect back from the rig. The fixture holds one rig, one menu builder and one menu. A
 * fill reflects the state at that moment, so the tests fill again after a change instead of
 * looking at old rows. Where the guard must be on, its read of the front tab is awaited before the
 * rows are checked.
 */
#include "host/guard/closed_tabs_window.h"
#include "host/guard/shoo_menu.h"
#include "tests/host/host_rig.h"
#include "toolkit/asset_bundle.h"

#include <QDir>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::HostRig;

// One row of a menu as the user sees it.
struct Row {
    QString title;
    // The defaults describe an ordinary row, so expected lists spell out just what differs: a
    // title alone means enabled and unchecked.
    bool enabled = true;
    bool checked = false;

    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's own namespace. A
// failed comparison then prints, for example, "30 Minutes (disabled) (checked)" instead of raw
// bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.title.toStdString() << (row.enabled ? "" : " (disabled)") << (row.checked ? " (checked)" : "");
}

std::vector<Row> rowsOf(const QMenu& menu)
{
    std::vector<Row> rows;
    // Separators become "-" instead of being skipped, so an index into the result is also an index
    // into menu.actions().
    for (const QAction* action : menu.actions())
        rows.push_back({ action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled(), action->isChecked() });
    return rows;
}

QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    // This records a failure but does not stop the test, so null reaches the caller. Code that
    // chains on the result relies on the title being there.
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
}

class ShooMenuTest : public ::testing::Test {
protected:
    // The menu's time texts depend on the default locale, which is global to the process; TearDown
    // puts the C locale back for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QMenu& filled()
    {
        // Filling replaces the rows of the same menu, so actions and submenus fetched before this
        // call belong to an earlier fill and should be looked up again.
        shoo.fill(menu);
        return menu;
    }
    QMenu& submenu(const QString& title) { return *actionTitled(filled(), title)->menu(); }
    // The guard is on and the desk has answered a report on the page in front.
    void answeredReport(bool deskSaysFeed)
    {
        // Set before the guard is switched on, so the first report already gets this answer. The
        // flag is captured by value because the rig keeps the lambda after this method returns.
        rig.deskAnswer = [deskSaysFeed](const MethodCall&) { return Value(deskSaysFeed); };
        rig.guard.toggleShoo();
        ASSERT_TRUE(test::waitUntil([&] { return rig.guard.lastTab().has_value(); }));
        rig.guard.statusMenuOpening();
        // Gives the desk's reply time to be handled before a test fills the menu.
        test::spinEvents(20);
    }
    void store(int count, std::string title = "Post")
    {
        // The URLs end in 0 to count - 1 and are added in that order, so after store(19) the
        // newest entry ends in /18.
        for (int n = 0; n < count; ++n)
            rig.closedTabs.add({ QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs() - 60'000, Qt::UTC),
                "https://www.feed.example/" + std::to_string(n), title, "Chromium" });
    }

    // Members are built in this order and destroyed in reverse: the menu builder is made from the
    // rig's guard and opener, so the rig must come first and go last.
    HostRig rig;
    ShooMenu shoo { rig.guard, rig.opener, ShooMenu::extensionGuideIn(AssetBundle::instance()) };
    QMenu menu;
};

TEST_F(ShooMenuTest, WithTheGuardOffTheTimesStillWorkWithoutReports)
{
    const QString closed = QStringLiteral("Closed Tabs");
    EXPECT_EQ(rowsOf(filled()), (std::vector<Row> { { QStringLiteral("Shoo Me Off Doomscrolling") }, { QStringLiteral("-") },
        { QStringLiteral("Nag After") }, { QStringLiteral("Close Tab After") }, { QStringLiteral("-") },
        { QStringLiteral("Leave Me Alone for an Hour"), false }, { QStringLiteral("-") }, { closed } }));
    // Comparing addresses shows that the row opens the builder's own closed tabs menu, not a copy.
    EXPECT_EQ(actionTitled(menu, closed)->menu(), &shoo.closedMenu());

    actionTitled(submenu(QStringLiteral("Nag After")), QStringLiteral("20 Minutes"))->trigger();
    EXPECT_EQ(rig.browser.nagMinutes(), 20);
    // The tab may close only after the nag, so a nag at 20 disables 10, 15 and 20. No close time
    // has been picked yet, and 30 is the one in use.
    EXPECT_EQ(rowsOf(submenu(QStringLiteral("Close Tab After"))),
        (std::vector<Row> { { QStringLiteral("10 Minutes"), false }, { QStringLiteral("15 Minutes"), false },
            { QStringLiteral("20 Minutes"), false }, { QStringLiteral("30 Minutes"), true, true }, { QStringLiteral("45 Minutes") },
            { QStringLiteral("60 Minutes") } }));
    actionTitled(submenu(QStringLiteral("Close Tab After")), QStringLiteral("45 Minutes"))->trigger();
    EXPECT_EQ(rig.browser.storedCloseMinutes(), 45);
    EXPECT_TRUE(rig.toldOf(deskNotice::tab).empty());

    // A stored close at the nag (set outside the menu) marks none: 21 minutes are in use.
    rig.browser.setStoredCloseMinutes(20);
    for (const Row& row : rowsOf(submenu(QStringLiteral("Close Tab After"))))
        EXPECT_FALSE(row.checked) << row.title.toStdString();
}

TEST_F(ShooMenuTest, TheSiteInFrontCanBeCountedAndUncounted)
{
    answeredReport(false);
    EXPECT_TRUE(actionTitled(filled(), QStringLiteral("Shoo Me Off Doomscrolling"))->isChecked());
    actionTitled(filled(), QStringLiteral("Count feed.example as a Feed"))->trigger();
    EXPECT_EQ(rig.browser.sites(), std::vector<std::string> { "feed.example" });
    // Switching the guard on may already have sent reports, so the wait looks at the latest one.
    // The emptiness check comes first because back() on an empty list is undefined.
    EXPECT_TRUE(test::waitUntil([&] { return !rig.toldOf(deskNotice::tab).empty() && TabReport::fromValue(rig.toldOf(deskNotice::tab).back()).sites.size() == 1; }))
        << "the change is reported at once";

    // Stored out of order on purpose: the submenu is expected to list the sites alphabetically.
    rig.browser.setSites({ "zz.example", "feed.example" });
    EXPECT_EQ(rowsOf(submenu(QStringLiteral("Your Feeds"))),
        (std::vector<Row> { { QStringLiteral("feed.example"), true, true }, { QStringLiteral("zz.example"), true, true },
            { QStringLiteral("-") }, { QStringLiteral("Click One to Stop Counting It"), false } }));
    // The two ways to drop a site are used in turn, one from the main menu and one from the
    // submenu. With the list empty, the submenu's row disappears as well.
    actionTitled(filled(), QStringLiteral("Stop Counting feed.example"))->trigger();
    actionTitled(submenu(QStringLiteral("Your Feeds")), QStringLiteral("zz.example"))->trigger();
    EXPECT_TRUE(rig.browser.sites().empty());
    for (const Row& row : rowsOf(filled()))
        EXPECT_NE(row.title, QStringLiteral("Your Feeds"));
}

TEST_F(ShooMenuTest, ASiteTheDeskCountsIsShownAsSuchOnlyForTheBrowserInFront)
{
    answeredReport(true);
    // Rows 0 to 4 are the toggle, a separator, the two time submenus and a separator. Row 5 is the
    // site's row when there is one; otherwise the snooze row moves up into it, as below.
    EXPECT_EQ(rowsOf(filled()).at(5), (Row { QStringLiteral("feed.example Counts as a Feed"), false }));
    rig.desktopWindows.frontProgram = FrontProgram { QStringLiteral("firefox"), 1 };
    rig.guard.statusMenuOpening();
    EXPECT_EQ(rowsOf(filled()).at(5).title, QStringLiteral("Leave Me Alone for an Hour"));
}

TEST_F(ShooMenuTest, SnoozedAndDeniedTitles)
{
    // The title shows local time, so the zone is fixed: a snooze at 9:00 UTC must read 10:00 on
    // any machine.
    const test::TimeZoneGuard zone("UTC");
    rig.clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
    rig.guard.snooze();
    // The expected text is formatted through the locale because what follows the digits depends on
    // Qt's locale data; just the "10:00" is checked literally.
    const QString until = QLocale().toString(QTime(10, 0), QLocale::ShortFormat);
    EXPECT_TRUE(until.startsWith(QLatin1String("10:00"))) << until.toStdString();
    QAction* snoozed = actionTitled(filled(), QStringLiteral("Left Alone Until ") + until + QStringLiteral(" \u2014 Resume Now"));
    ASSERT_TRUE(snoozed);
    EXPECT_TRUE(snoozed->isEnabled()) << "resuming works with the guard off";
    snoozed->trigger();
    EXPECT_FALSE(rig.browser.snoozedUntilMs());

}

// A browser in front that nothing can read: the menu says what it needs, and opens the
// folder that explains how to add the extension (and holds it).
TEST_F(ShooMenuTest, ABrowserNothingCanReadAsksForTheExtension)
{
    rig.scripting.read = TabRead { ScriptReach::unreachable };
    rig.guard.toggleShoo();
    ASSERT_TRUE(test::waitUntil([&] { return rig.guard.isDenied(); }));
    const std::vector<Row> rows = rowsOf(filled());
    // Stops the test here if rows are lacking, since the indexing below has no bounds check.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, QStringLiteral("Shoo Me Off Doomscrolling"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Install the Browser Extension\u2026"));
    EXPECT_EQ(rows[2].title, QStringLiteral("-"));
    QAction* toggle = actionTitled(menu, QStringLiteral("Shoo Me Off Doomscrolling"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked()) << "the guard stays on";

    // Forgets anything opened earlier, so the count of one below belongs to this click.
    rig.opener.opened.clear();
    actionTitled(menu, QStringLiteral("Install the Browser Extension\u2026"))->trigger();
    ASSERT_EQ(rig.opener.opened.size(), 1u);
    const QUrl guide = rig.opener.opened.front();
    ASSERT_TRUE(guide.isLocalFile());
    const QDir folder(guide.toLocalFile());
    EXPECT_TRUE(folder.exists("README.md"));
    EXPECT_TRUE(folder.exists("manifest.json"));
}

TEST_F(ShooMenuTest, TheClosedTabsSubmenuListsTheNewest15)
{
    shoo.fillClosed(menu);
    EXPECT_EQ(rowsOf(menu), (std::vector<Row> { { QStringLiteral("None Yet"), false }, { QStringLiteral("-") },
        { QStringLiteral("Show All\u2026") }, { QStringLiteral("Clear History"), false } }));

    store(19);
    rig.closedTabs.add({ QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs(), Qt::UTC), "about:blank", "", "Chromium" });
    shoo.fillClosed(menu);
    const std::vector<Row> rows = rowsOf(menu);
    // Of 20 stored tabs the menu shows 15: about:blank, then /18 down to /5. The other three rows
    // are the separator, Show All and Clear History.
    ASSERT_EQ(rows.size(), 15u + 3u);
    // The expected time comes from the same helper, so this checks how the title is put together,
    // not how a time is written.
    const QString time = ClosedTabs::when(QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs()), QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs()));
    EXPECT_EQ(rows[0].title, time + QStringLiteral(" \u00b7 about:blank")) << "no site, no title: the URL alone";
    EXPECT_TRUE(rows[1].title.endsWith(QStringLiteral(" \u00b7 feed.example \u2014 Post"))) << rows[1].title.toStdString();
    EXPECT_EQ(menu.actions()[1]->toolTip(), QStringLiteral("https://www.feed.example/18"));

    menu.actions()[1]->trigger();
    ASSERT_EQ(rig.opener.opened.size(), 1u);
    EXPECT_EQ(rig.opener.opened[0], QUrl(QStringLiteral("https://www.feed.example/18")));
    EXPECT_EQ(rig.closedTabs.load().size(), 20u) << "reopening keeps the entry";

    actionTitled(menu, QStringLiteral("Clear History"))->trigger();
    EXPECT_TRUE(rig.closedTabs.load().empty());
}

TEST(ShooMenuTitle, CutsAfter48CharactersAsTheReaderSeesThem)
{
    // One visible character made of three emoji and two joiners, 8 UTF-16 units in all. Repeated
    // 48 times it is 384 units long and must still stay whole, so counting units would fail here.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const struct {
        QString title;
        QString shown;
    } cases[] = {
        { QString(48, QLatin1Char('a')), QString(48, QLatin1Char('a')) },
        { QString(49, QLatin1Char('a')), QString(47, QLatin1Char('a')) + QStringLiteral("\u2026") },
        { family.repeated(48), family.repeated(48) },
        { family.repeated(49), family.repeated(47) + QStringLiteral("\u2026") },
        { QStringLiteral("e\u0301").repeated(49), QStringLiteral("e\u0301").repeated(47) + QStringLiteral("\u2026") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShooMenu::shortTitle(c.title), c.shown) << c.title.size();
}

TEST_F(ShooMenuTest, TheWindowListsEveryTabAndReopensADoubleClickedRow)
{
    ClosedTabsWindow& window = shoo.window();
    window.showTabs();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Closed Tabs \u2014 none yet"));
    EXPECT_EQ(window.size(), QSize(ClosedTabsWindow::widthPx, ClosedTabsWindow::heightPx));

    store(19, "");
    // An ampersand marks a shortcut key in menu texts, but a table cell must show it as it is.
    rig.closedTabs.add({ QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs(), Qt::UTC), "https://x.example/a", "A & B", "Firefox" });
    window.showTabs();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Closed Tabs \u2014 20"));
    QTableWidget& table = window.table();
    ASSERT_EQ(table.rowCount(), 20);
    EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("x.example"));
    EXPECT_EQ(table.item(0, 2)->text(), QStringLiteral("A & B"));
    EXPECT_EQ(table.item(0, 3)->text(), QStringLiteral("Firefox"));
    EXPECT_EQ(table.item(1, 2)->text(), QStringLiteral("https://www.feed.example/18")) << "no title: the URL stands in";
    EXPECT_EQ(table.item(1, 2)->toolTip(), QStringLiteral("https://www.feed.example/18"));

    // The signal is emitted by hand. Row -1 does not exist and must open nothing, so the list
    // below holds just the URL of row 0.
    emit table.cellDoubleClicked(-1, 0);
    emit table.cellDoubleClicked(0, 2);
    EXPECT_EQ(rig.opener.opened, std::vector<QUrl> { QUrl(QStringLiteral("https://x.example/a")) });

    // Cleared while open: the rows stay until the window is shown again.
    rig.closedTabs.clear();
    EXPECT_EQ(table.rowCount(), 20);
    window.close();
}

}
}
