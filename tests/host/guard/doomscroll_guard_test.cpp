/*
 * Runs the guard in a rig with a fake desktop, fake browser scripting and a desk that records what
 * it is told. For each report the guard looks at the program in front, asks the scripting for the
 * tab if that program is a browser, sends a TabReport to the desk and keeps the tab with the
 * desk's verdict. Replies come through the event loop, so tests wait for the last tab or spin the
 * loop before they compare. The other way round, the desk can ask for the front tab or have it
 * closed, and a closed tab goes into the stored list. The end of the file covers the choice of
 * window and the opening of the status menu.
 */
#include "host/desk_geometry.h"
#include "host/guard/desktop_windows.h"
#include "tests/host/host_rig.h"

#include <gtest/gtest.h>

namespace pemmo {

// googletest finds this by the namespace of its argument, so it must stand in pemmo itself and not
// in the unnamed namespace below. Failed comparisons then show the report's fields instead of raw
// bytes.
void PrintTo(const TabReport& report, std::ostream* out)
{
    *out << report.toValue().debugText();
}

namespace {

using test::HostRig;

class DoomscrollGuardTest : public ::testing::Test {
protected:
    HostRig rig;
    DoomscrollGuard& guard = rig.guard;

    void SetUp() override
    {
        // The desk answers a tab notice with its verdict and any other call with an empty value.
        // The flag is read at the time of the call, so a change made by a test takes effect with
        // the next report.
        rig.deskAnswer = [this](const MethodCall& call) { return call.method == deskNotice::tab ? Value(deskSaysFeed) : Value(); };
    }
    void turnOn()
    {
        // toggleShoo() switches either way, so it turns the guard on only from off.
        ASSERT_FALSE(rig.browser.isOn());
        guard.toggleShoo();
    }
    // Forgets what the desk was told so far, once it has all arrived.
    void clearTold()
    {
        // Notices still on their way must arrive before the list is cleared, or they would be
        // counted in the next step.
        test::spinEvents(5);
        rig.told.clear();
    }
    // Decodes the tab notices in the order they arrived, which checks on the way that the sent
    // values can be read back.
    std::vector<TabReport> reports()
    {
        std::vector<TabReport> found;
        for (const Value& value : rig.toldOf(deskNotice::tab))
            found.push_back(TabReport::fromValue(value));
        return found;
    }

    // A report of the settings alone, as for a program that is no browser.
    static TabReport baseReportOf(const DeskBrowser& browser)
    {
        // Browser, address, window and off keep their defaults. The settings are read from the
        // browser object, so the tests need not repeat the default times.
        return TabReport { .fast = browser.fast(),
            .nagMinutes = browser.nagMinutes(),
            .closeMinutes = browser.closeMinutes(),
            .sites = browser.sites() };
    }

    bool deskSaysFeed = true;
};

TEST_F(DoomscrollGuardTest, ReportsTheFrontTabWithItsWindowInDeskCoordinates)
{
    rig.browser.setNagMinutes(30);
    // Set after the nag, because setting the nag would move a stored close of 20 up. The report
    // carries the close in use, 30 + 1 = 31, and not the stored 20.
    rig.browser.setStoredCloseMinutes(20);
    rig.browser.setSites({ "feed.example" });
    turnOn();
    // The last tab is kept only when the desk's verdict is back, so by now the report has been
    // sent.
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }));
    const std::vector<TabReport> sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    TabReport expected { .fast = false, .nagMinutes = 30, .closeMinutes = 31, .sites = { "feed.example" }, .browser = "chromium",
        .url = "https://feed.example/home" };
    // The desk starts below the top panel, 30 points down.
    expected.window = DeskRect { 100, 50, 1200, 800 };
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(guard.lastTab(), (DoomscrollGuard::LastTab { "chromium", "https://feed.example/home", true }));
    ASSERT_EQ(rig.scripting.reads.size(), 1u);
    EXPECT_EQ(rig.scripting.reads[0].pid, 4242);
    EXPECT_EQ(guard.reportTimer().interval(), DoomscrollGuard::reportIntervalMs);
}

TEST_F(DoomscrollGuardTest, ReportsFollowTheFrontProgramAndTheDesksVerdict)
{
    turnOn();
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }));

    // Another program in front: the bare settings, no reply asked, the last tab kept.
    rig.desktopWindows.frontProgram = FrontProgram { QStringLiteral("XTerm"), 77 };
    // The report from turning on has to be gone, or it would come first in the list checked below.
    clearTold();
    guard.reportTab();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].browser, std::nullopt);
    EXPECT_TRUE(rig.browser.isOn());
    EXPECT_TRUE(guard.lastTab().has_value());

    // A browser with no window: no URL, and the reply forgets the last tab.
    rig.desktopWindows.frontProgram = FrontProgram { QStringLiteral("firefox"), 88 };
    rig.scripting.read = TabRead { ScriptReach::answered };
    clearTold();
    guard.reportTab();
    // The report itself does not clear the last tab; that happens when the reply to it arrives,
    // which is why this waits.
    ASSERT_TRUE(test::waitUntil([&] { return !guard.lastTab().has_value(); }));
    EXPECT_EQ(reports().at(0).browser, "firefox");
    EXPECT_EQ(reports().at(0).window, std::nullopt) << "no window of that process";
}

TEST_F(DoomscrollGuardTest, ANotBoolVerdictCountsAsNoFeed)
{
    // A text is no verdict, not even "yes": only a real bool counts. The tab is kept all the same,
    // marked as no feed.
    rig.deskAnswer = [](const MethodCall&) { return Value("yes"); };
    turnOn();
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }));
    EXPECT_FALSE(guard.lastTab()->isScrolly);
}

TEST_F(DoomscrollGuardTest, SnoozedOrHiddenTheGuardSendsOnlyOff)
{
    turnOn();
    guard.snooze();
    clearTold();
    guard.reportTab();
    // The snoozed report holds nothing but the off mark, without times or sites.
    EXPECT_EQ(reports(), std::vector<TabReport> { TabReport { .off = true } });
    EXPECT_FALSE(guard.lastTab().has_value());
    EXPECT_EQ(rig.desk(deskCall::frontTab).value, Value());
    // While snoozed the guard also turns down what the desk asks for: no front tab, and false for
    // a close, without a word to the browser.
    EXPECT_EQ(rig.desk(deskCall::closeTab, BrowserTab { "chromium", "https://feed.example/home" }.toValue()).value, Value(false));
    EXPECT_TRUE(rig.scripting.closes.empty());

    guard.snooze();
    // Hiding the pet differs from a snooze: instead of an off report there is none.
    rig.isShown = false;
    clearTold();
    rig.scripting.reads.clear();
    guard.reportTab();
    EXPECT_TRUE(reports().empty()) << "a hidden pet gets no report";
    // The desk must learn that the guard is off even when the pet is hidden, or it would go on
    // with the last state it was told. The timer stops as well.
    guard.toggleShoo();
    EXPECT_EQ(reports(), std::vector<TabReport> { TabReport { .off = true } }) << "turning off is told all the same";
    EXPECT_FALSE(guard.reportTimer().isActive());
    EXPECT_TRUE(rig.scripting.reads.empty());
}

// A browser with neither the extension nor a debugging port (Firefox without the
// extension, say): the guard stays on, counts that browser as any other program while it
// stays in front, and tries it again when it is next in front.
TEST_F(DoomscrollGuardTest, WhenNothingCanScriptTheBrowserTheGuardStaysOnAndTriesAgainLater)
{
    rig.scripting.read = TabRead { ScriptReach::unreachable };
    turnOn();
    // The denial is known once the failed read has come back, so it cannot be checked right after
    // turning on.
    ASSERT_TRUE(test::waitUntil([&] { return guard.isDenied(); }));
    EXPECT_TRUE(rig.browser.isOn());
    EXPECT_TRUE(guard.reportTimer().isActive());
    const TabReport bare = baseReportOf(rig.browser);
    EXPECT_EQ(reports(), std::vector<TabReport> { bare }) << "the desk hears of no browser, and the guard is not off";

    // Still in front: not asked again.
    rig.scripting.read = TabRead { ScriptReach::answered, "https://feed.example/home" };
    clearTold();
    guard.reportTab();
    // The scripting would answer by now, so a count that is still 1 shows that the browser was not
    // asked, rather than asked and failed again.
    EXPECT_EQ(rig.scripting.reads.size(), 1u);
    EXPECT_EQ(reports(), std::vector<TabReport> { bare });
    EXPECT_EQ(rig.desk(deskCall::frontTab).value, Value());
    // A denied browser gets no close request either: the desk hears false at once.
    EXPECT_EQ(rig.desk(deskCall::closeTab, BrowserTab { "chromium", "https://feed.example/home" }.toValue()).value, Value(false));
    EXPECT_EQ(rig.scripting.reads.size(), 1u);
    EXPECT_TRUE(rig.scripting.closes.empty());

    // Another program comes to the front, then the browser again, which now answers.
    const std::optional<FrontProgram> browserInFront = rig.desktopWindows.frontProgram;
    rig.desktopWindows.frontProgram = FrontProgram { QStringLiteral("XTerm"), 77 };
    // This report is needed: the guard learns of a change of program when it reports, and seeing
    // another one in front is what ends the denial.
    guard.reportTab();
    rig.desktopWindows.frontProgram = browserInFront;
    clearTold();
    guard.reportTab();
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }));
    // The denied read and this new one; the reports in between asked nothing.
    EXPECT_EQ(rig.scripting.reads.size(), 2u);
    EXPECT_EQ(reports().at(0).url, "https://feed.example/home");
    EXPECT_FALSE(guard.isDenied());
}

TEST_F(DoomscrollGuardTest, AStaleAnswerNeverOverwritesANewerReport)
{
    turnOn();
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }));
    clearTold();
    // Holds back the replies, so two reads can be open at once and be answered in either order.
    rig.scripting.hold = true;
    guard.reportTab();
    guard.reportTab();
    ASSERT_EQ(rig.scripting.heldReads.size(), 2u);
    // The second read is answered first; the answer to the first one is out of date from then on.
    rig.scripting.release(1, TabRead { ScriptReach::answered, "https://newer.example/" });
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab() && guard.lastTab()->url == "https://newer.example/"; }));
    rig.scripting.release(0, TabRead { ScriptReach::answered, "https://older.example/" });
    // Gives the late answer time to do its work; without this the checks could pass before it had
    // been handled.
    test::spinEvents(30);
    EXPECT_EQ(guard.lastTab()->url, "https://newer.example/");
    std::vector<std::optional<std::string>> urls;
    for (const TabReport& report : reports())
        urls.push_back(report.url);
    // Two reports were asked for but one is sent: the outdated answer does not even reach the
    // desk.
    EXPECT_EQ(urls, (std::vector<std::optional<std::string>> { "https://newer.example/" }));
}

TEST_F(DoomscrollGuardTest, ClosesTheFrontTabOnlyInTheBrowserInFrontAndKeepsIt)
{
    turnOn();
    const MethodReply front = rig.desk(deskCall::frontTab);
    EXPECT_EQ(front.value, (BrowserTab { "chromium", "https://feed.example/home" }.toValue()));

    // The right address in a browser that is not in front is refused, and so is a bare text in
    // place of a BrowserTab. Neither gets as far as the scripting.
    EXPECT_EQ(rig.desk(deskCall::closeTab, BrowserTab { "firefox", "https://feed.example/home" }.toValue()).value, Value(false));
    EXPECT_EQ(rig.desk(deskCall::closeTab, Value("https://feed.example/home")).value, Value(false));
    EXPECT_TRUE(rig.scripting.closes.empty());

    // Half a second past the full second; the list stores whole seconds, so the entry below says
    // 1'700'000'000.
    rig.clock.set(1'700'000'000'500);
    EXPECT_EQ(rig.desk(deskCall::closeTab, BrowserTab { "chromium", "https://feed.example/home" }.toValue()).value, Value(true));
    ASSERT_EQ(rig.scripting.closes.size(), 1u);
    EXPECT_EQ(rig.scripting.closes[0].second, "https://feed.example/home");
    EXPECT_EQ(rig.closedTabs.load(), (std::vector<ClosedTab> {
        { QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC), "https://feed.example/home", "Home", "Chromium" } }));

    // The browser answers but closes nothing. The desk must hear false, and the list keeps its one
    // entry, since a tab that is still open does not belong there.
    rig.scripting.closing = TabClosing { ScriptReach::answered, false };
    EXPECT_EQ(rig.desk(deskCall::closeTab, BrowserTab { "chromium", "https://feed.example/home" }.toValue()).value, Value(false));
    EXPECT_EQ(rig.closedTabs.load().size(), 1u);
}

TEST(FrontWindowOf, TakesTheFirstShownNormalWindowLargerThan200By150)
{
    // The usable area starts 30 points below the top of the screen, so a window at 60 on the
    // screen is at 30 on the desk.
    const DeskGeometry desk({ { QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050) } });
    // The list is searched in order for process 9. The first window belongs to 7, the next two are
    // exactly 200 wide or 150 high and so not larger, and the following two each have a flag that
    // rules them out. The one of 201 by 151 is taken, although a much bigger one comes later.
    const std::vector<ClientWindow> windows {
        { 7, QRectF(0, 0, 1000, 700), true, true },
        { 9, QRectF(10, 40, 200, 700), true, true },
        { 9, QRectF(10, 40, 700, 150), true, true },
        { 9, QRectF(10, 40, 900, 700), false, true },
        { 9, QRectF(10, 40, 900, 700), true, false },
        { 9, QRectF(20, 60, 201, 151), true, true },
        { 9, QRectF(0, 0, 1900, 1000), true, true },
    };
    EXPECT_EQ(frontWindowOf(windows, 9, desk), (DeskRect { 20, 30, 201, 151 }));
    EXPECT_EQ(frontWindowOf(windows, 8, desk), std::nullopt);
}

}
}

namespace pemmo {
namespace {

TEST(DoomscrollGuardStatusMenu, OpeningReportsOnlyWhileTheGuardIsActive)
{
    test::HostRig rig;
    // The guard is off, so nothing is sent, but the browser in front is still noted for the menu.
    rig.guard.statusMenuOpening();
    EXPECT_TRUE(rig.toldOf(deskNotice::tab).empty());
    EXPECT_EQ(rig.guard.frontAtMenu(), "chromium");

    // Set directly instead of through the guard, so that the single report counted below comes
    // from opening the menu and not from turning on.
    rig.browser.setOn(true);
    rig.desktopWindows.frontProgram = FrontProgram { QStringLiteral("XTerm"), 5 };
    rig.guard.statusMenuOpening();
    EXPECT_EQ(rig.toldOf(deskNotice::tab).size(), 1u);
    // Each opening notes the front program anew: a program that is no browser replaces the earlier
    // "chromium" with nothing.
    EXPECT_EQ(rig.guard.frontAtMenu(), std::nullopt);
}

}
}
