/*
 * Opens the tray menu on a test rig and checks what its rows show, what choosing them changes and
 * which window gets the front back afterwards. Rows are brought up to date when the menu opens, so
 * a test first changes settings, clock or senses and then opens the menu before it reads titles
 * and ticks. Some tests build further items from the rig's parts to vary one of them, such as the
 * folder, the backend or the guard.
 */
#include "host/pop_up_menu.h"
#include "pet/desk/menus/desk_menu.h"
#include "tests/support/event_loop.h"
#include "tests/support/menu_items.h"
#include "tests/support/status_rig.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using Row = StatusItem::Row;
using test::StatusRig;
using test::deskId;
using test::editorId;

// Each block builds its own rig to start from fresh settings. A plain open() only shows the menu,
// while open() with a row also chooses it, so another plain open() comes before the new title is
// read.
TEST(StatusItem, TitlesAndChecksFollowTheSettingsEachTimeTheMenuOpens)
{
    {
        SCOPED_TRACE("only the focus filter asleep");
        StatusRig rig;
        rig.settings->setFocusQuiet(true);
        rig.open();
        EXPECT_EQ(rig.title(Row::quiet), QStringLiteral("Do Not Disturb (Focus)"));
        EXPECT_TRUE(rig.checked(Row::quiet));
        // Choosing the row flips the user's own switch. While that is on, the title drops its
        // Focus note; once it is off again, the note returns. The tick stays throughout, because
        // either source of quiet is enough for it.
        rig.open(Row::quiet);
        rig.open();
        EXPECT_TRUE(rig.settings->quiet());
        EXPECT_EQ(rig.title(Row::quiet), QStringLiteral("Do Not Disturb"));
        EXPECT_TRUE(rig.checked(Row::quiet));
        rig.open(Row::quiet);
        rig.open();
        EXPECT_FALSE(rig.settings->quiet());
        EXPECT_EQ(rig.title(Row::quiet), QStringLiteral("Do Not Disturb (Focus)"));
        EXPECT_TRUE(rig.checked(Row::quiet));
        EXPECT_TRUE(rig.settings->focusQuiet()) << "the menu never changes the focus filter";
    }
    {
        SCOPED_TRACE("hidden until a time");
        StatusRig rig;
        // The setting takes seconds and the clock gives milliseconds, hence the division. The pet
        // is hidden for 60 seconds, and advancing by 61'000 ms passes the end by one second.
        rig.settings->setHiddenUntil(static_cast<double>(rig.clock.nowMs()) / 1000 + 60);
        rig.open();
        EXPECT_EQ(rig.title(Row::hidePet), QStringLiteral("Show Pet"));
        rig.clock.advance(61'000);
        rig.open();
        EXPECT_EQ(rig.title(Row::hidePet), QStringLiteral("Hide Pet"));
    }
    {
        SCOPED_TRACE("hidden only for a call");
        StatusRig rig;
        rig.senses.call = true;
        rig.visibility.checkCall();
        ASSERT_FALSE(rig.visibility.isShown());
        rig.open();
        // The title follows the user's own hiding, not what is on screen: the call has hidden the
        // pet, yet the row still offers to hide it, and choosing it turns on the hidden setting.
        EXPECT_EQ(rig.title(Row::hidePet), QStringLiteral("Hide Pet"));
        rig.open(Row::hidePet);
        EXPECT_TRUE(rig.settings->hidden());
    }
    {
        SCOPED_TRACE("hiding during calls switched off and on in a call");
        StatusRig rig;
        rig.senses.call = true;
        rig.visibility.checkCall();
        rig.open();
        EXPECT_TRUE(rig.checked(Row::hideInCalls));
        rig.open(Row::hideInCalls);
        EXPECT_FALSE(rig.settings->hideInCalls());
        EXPECT_TRUE(rig.visibility.isShown()) << "the pet shows at once";
        rig.open(Row::hideInCalls);
        EXPECT_FALSE(rig.visibility.isShown()) << "and hides again at once while the call lasts";
        // One entry for each change: hidden by the call, shown when the switch goes off, hidden
        // when it comes back on.
        EXPECT_EQ(rig.told, (std::vector<bool> { false, true, false }));
    }
}

TEST(StatusItem, TheOtherRowsFetchOpenTheFocusSettingsFlipReportsAndQuit)
{
    StatusRig rig;
    // actions() counts separators as well as rows, so adding either changes this number.
    EXPECT_EQ(rig.item.menu().actions().size(), 10);
    rig.open();
    EXPECT_TRUE(rig.checked(Row::crashReports));
    EXPECT_FALSE(rig.item.action(Row::doomscrolling).isEnabled()) << "no guard, nothing to open";
    EXPECT_EQ(rig.title(Row::focus), QStringLiteral("Follow This Computer\u2019s Focus\u2026"));
    EXPECT_EQ(rig.item.action(Row::quit).shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    rig.open(Row::crashReports);
    EXPECT_FALSE(rig.settings->crashReports());
    rig.open();
    EXPECT_FALSE(rig.checked(Row::crashReports));
    rig.open(Row::fetch);
    rig.open(Row::focus);
    rig.open(Row::quit);
    // The menu was also opened without choosing these rows, so a count of one shows that opening
    // alone runs none of them.
    EXPECT_EQ(rig.fetches, 1);
    EXPECT_EQ(rig.focusOpened, 1);
    EXPECT_EQ(rig.quits, 1);
}

// Two pets in one tray are told apart: a pet kept in a folder of its own names it.
TEST(StatusItem, TheTooltipNamesThePetsOwnFolder)
{
    StatusRig rig;
    EXPECT_EQ(rig.item.tray().toolTip(), QStringLiteral("Pemmo"));
    StatusItem::Parts parts = rig.bareParts();
    parts.ownFolder = QStringLiteral("/home/u/pets/two");
    StatusItem second(std::move(parts));
    EXPECT_EQ(second.tray().toolTip(), QStringLiteral("Pemmo (/home/u/pets/two)"));
}

// Without a backend nothing can be sent: the row says so, greyed and unticked, in the tray
// and in the pet's own menu. A backend set later finds the switch as the user left it: off
// when they never set it, as the row showed it, else their own choice.
TEST(StatusItem, CrashReportsWithoutABackendAreGreyedAndSayWhy)
{
    // An unset switch reads as on when the row is first shown with a backend, as the rig's own
    // item does above. Here the row is first shown without one, so the same unset switch must end
    // up off.
    const struct {
        const char* what;
        std::optional<bool> set;
        bool later;
    } cases[] = { { "never set", std::nullopt, false }, { "turned on before", true, true }, { "turned off", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StatusRig rig;
        if (c.set)
            rig.settings->setCrashReports(*c.set);
        StatusItem::Parts parts = rig.bareParts();
        parts.hasReportAddress = false;
        // The parts are not moved from, because they are changed and used again for the second
        // item.
        StatusItem item { parts };
        QMenu petMenu;
        ASSERT_TRUE(item.addHostRow(petMenu, hostRow::crashReports));
        // popup() returns at once, unlike exec(), so the menu can open, refresh its rows and close
        // again within the test.
        item.menu().popup(QPoint(0, 0));
        item.menu().hide();
        for (const QAction* row : { &item.action(Row::crashReports), petMenu.actions().back() }) {
            EXPECT_EQ(row->text(), QStringLiteral("Send Crash Reports (No Backend Set)"));
            EXPECT_FALSE(row->isEnabled());
            EXPECT_FALSE(row->isChecked());
        }

        // Both items work on the same settings, so the tick now shows what the first one left
        // there.
        parts.hasReportAddress = true;
        StatusItem withBackend { parts };
        withBackend.menu().popup(QPoint(0, 0));
        withBackend.menu().hide();
        EXPECT_EQ(withBackend.action(Row::crashReports).text(), QStringLiteral("Send Crash Reports"));
        EXPECT_EQ(withBackend.action(Row::crashReports).isChecked(), c.later);
        EXPECT_EQ(rig.settings->crashReports(), c.later);
    }
}

TEST(StatusItem, ClosingHandsTheFrontBackOnlyWhenNobodyElseTookIt)
{
    // frontAtOpen is the window in front when the menu opens, and frontAfter the one found once it
    // closes. activated lists the windows the item must bring forward, and is empty when it must
    // leave the front alone.
    struct Case {
        const char* what;
        std::optional<FrontWindows::WindowId> frontAtOpen;
        std::optional<FrontWindows::WindowId> frontAfter;
        std::vector<FrontWindows::WindowId> activated;
    };
    const Case cases[] = {
        { "the desk window took the front", editorId, deskId, { editorId } },
        { "no window is in front", editorId, std::nullopt, { editorId } },
        { "another program took the front", editorId, 900, {} },
        { "nothing was in front", std::nullopt, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusRig rig;
        rig.front.front = c.frontAtOpen;
        rig.item.menu().popup(QPoint(0, 0));
        // The front has to change while the menu is open: the earlier window is the one to return
        // to, and the later one decides whether to return at all.
        rig.front.front = c.frontAfter;
        rig.item.menu().hide();
        // The hand-back runs on a timer, which a busy machine fires late.
        if (c.activated.empty())
            test::spinEvents(StatusItem::handBackAfterMs + 100);
        else
            test::waitUntil([&] { return !rig.front.activated.empty(); }, StatusItem::handBackAfterMs + 10000);
        EXPECT_EQ(rig.front.activated, c.activated);
    }
}

TEST(StatusItem, OpeningOverOneOfOurOwnWindowsHandsNothingBack)
{
    StatusRig rig;
    QWidget own;
    own.show();
    rig.front.front = static_cast<FrontWindows::WindowId>(own.winId());
    rig.item.menu().popup(QPoint(0, 0));
    // For another program's window this same state leads to a hand-back, as the test above shows,
    // so the empty list below comes from the window being our own.
    rig.front.front.reset();
    rig.item.menu().hide();
    // Nothing is expected to happen, so there is no event to wait for; the delay has to pass in
    // full, with 100 ms to spare.
    test::spinEvents(StatusItem::handBackAfterMs + 100);
    EXPECT_TRUE(rig.front.activated.empty());
}


// Where no tray shows the item, the pet's own menu carries the guard (with its closed
// tabs) and the crash reports; choosing them is the host's business, not the desk's.
TEST(StatusItem, WithoutATrayThePetsMenuCarriesTheGuardAndTheCrashReports)
{
    StatusRig rig;
    int guardOpenings = 0;
    StatusItem::Parts parts = rig.bareParts();
    // Gives the guard row its tick, checked below.
    parts.guardActive = [] { return true; };
    parts.fillGuard = [](QMenu& menu) {
        menu.addAction(QStringLiteral("Shoo Me Off Doomscrolling"));
        menu.addMenu(QStringLiteral("Closed Tabs"));
    };
    parts.guardOpening = [&] { ++guardOpenings; };
    StatusItem item { parts };
    MenuView view;
    view.petName = "Pip";
    DeskState flags;
    flags.tray = false;
    QMenu menu;
    std::vector<std::string> chosen;
    // The first callback receives the ids the desk has to carry out. The last one lets the item
    // add the rows it owns, and its result tells whether it did.
    PopUpMenu::fill(menu, desk_menu::topLevel(view, flags, false), [&](const std::string& id) { chosen.push_back(id); }, {},
        [&](QMenu& into, const std::string& id) { return item.addHostRow(into, id); });
    const auto row = [&](const QString& text) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };

    QAction* guard = row(QStringLiteral("Doomscrolling"));
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->menu(), nullptr);
    EXPECT_TRUE(guard->isChecked());
    // Already one, though the submenu has not been opened: the callback ran while the pet's menu
    // was being filled.
    EXPECT_EQ(guardOpenings, 1);
    // The submenu is not shown in this test, so the signal of its opening is sent by hand before
    // its rows are read.
    emit guard->menu()->aboutToShow();
    QStringList guardRows;
    for (const QAction* action : guard->menu()->actions())
        guardRows << action->text();
    EXPECT_EQ(guardRows, (QStringList { "Shoo Me Off Doomscrolling", "Closed Tabs" }));

    QAction* reports = row(QStringLiteral("Send Crash Reports"));
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->isChecked());
    // trigger() flips a checkable action as a click does, so the setting goes from on to off.
    reports->trigger();
    EXPECT_FALSE(rig.settings->crashReports());
    EXPECT_TRUE(chosen.empty()) << "the desk is not asked to carry out a host row";

    // With a tray the rows stay there only.
    flags.tray = true;
    EXPECT_EQ(test::findItem(desk_menu::topLevel(view, flags, false), "Send Crash Reports"), nullptr);
}
}
}
