/*
 * Checks the X11 window reader against hand-made windows, then drives the doomscroll guard and the
 * pet's shoo walk against a running Chromium. Host and pet sit on the two ends of one messenger
 * link: tab reports go from the guard to the pet, whose verdict comes back as the reply, and the
 * pet's requests to read or close the front tab go the other way. The two sides have separate fake
 * clocks, and the test advances the pet's. Replies arrive through the event loop, so the steps
 * wait on conditions instead of reading results straight after a call.
 */
#include "host/desk_notices.h"
#include "host/guard/browser_scripting.h"
#include "host/guard/closed_tabs.h"
#include "host/guard/desk_browser.h"
#include "host/guard/desktop_windows.h"
#include "host/guard/devtools_browser.h"
#include "host/guard/doomscroll_guard.h"
#include "host/guard/extension_browsers.h"
#include "host/guard/shoo_menu.h"
#include "host/host_settings.h"
#include "toolkit/x11_connection.h"
#include "pet/desk/habits/shoo_walk.h"
#include "pet/host_link/desk_channel.h"
#include "host/desktop_opener.h"
#include "tests/support/chromium_process.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_behaviour_desk.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_server.h"
#include "toolkit/clock.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace pemmo {
namespace {

// Keeps the addresses it is asked to open and reports success, so choosing a closed tab can be
// checked without starting a browser.
class RecordingOpener final : public DesktopOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::optional<AlertRequest> openFocusSettings() override { return std::nullopt; }

    std::vector<QUrl> opened;
};

// A top-level window as a program makes it, and the window manager's word on the root
// window about which window is active and how they are stacked; there is no window
// manager on the test's display to say it.
class ClientWindows {
public:
    // Takes the root of the first screen in the connection's setup. Without an X connection the
    // root stays none, and the test has to stop at isThere(), since add() and stackAndActivate()
    // use the connection unchecked.
    ClientWindows()
        : m_connection(qtX11Connection())
    {
        if (m_connection)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // The root window outlives the test, so its two properties are deleted along with the windows;
    // left behind, they would name destroyed windows to whoever reads the display next. The flush
    // is needed because xcb buffers requests and nothing after this would send them.
    ~ClientWindows()
    {
        if (!m_connection)
            return;
        for (const xcb_window_t window : m_windows)
            xcb_destroy_window(m_connection, window);
        xcb_delete_property(m_connection, m_root, x11Atom(m_connection, "_NET_ACTIVE_WINDOW"));
        xcb_delete_property(m_connection, m_root, x11Atom(m_connection, "_NET_CLIENT_LIST_STACKING"));
        xcb_flush(m_connection);
    }

    bool isThere() const { return m_connection != nullptr; }

    // Creates a top-level window carrying the class and process id by which its program is
    // recognised. The requests may stay in xcb's buffer until stackAndActivate() makes its round
    // trip. An unmapped window is recorded too, so it is destroyed with the rest.
    xcb_window_t add(QRect frame, const QByteArray& windowClass, std::uint32_t pid, bool mapped = true)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, static_cast<std::int16_t>(frame.x()),
            static_cast<std::int16_t>(frame.y()), static_cast<std::uint16_t>(frame.width()), static_cast<std::uint16_t>(frame.height()),
            0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // WM_CLASS holds two strings, instance then class, each ended by a zero byte: "Chromium"
        // becomes "chromium", zero, "Chromium", zero, 18 bytes in all. The size is passed
        // explicitly because the value contains zeros.
        const QByteArray both = windowClass.toLower() + '\0' + windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            static_cast<std::uint32_t>(both.size()), both.constData());
        // Format 32 with one item makes the server read exactly four bytes, which is why the pid
        // is a 32-bit integer.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, x11Atom(m_connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (mapped)
            xcb_map_window(m_connection, window);
        m_windows.push_back(window);
        return window;
    }
    // Bottom first, as the window manager lists them; the last is active.
    void stackAndActivate(const std::vector<xcb_window_t>& bottomToTop)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, x11Atom(m_connection, "_NET_CLIENT_LIST_STACKING"),
            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(bottomToTop.size()), bottomToTop.data());
        // The active window is the last of the list, so the list must not be empty.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, x11Atom(m_connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
            32, 1, &bottomToTop.back());
        xcb_aux_sync();
    }

private:
    // Waits for the reply to a harmless request. The server handles one connection's requests in
    // order, so once the reply is here the windows and properties sent before it are in place.
    void xcb_aux_sync()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> m_windows;
};

TEST(X11DesktopWindows, ReadsTheFrontProgramAndTheWindowsFrontToBack)
{
    ClientWindows clients;
    ASSERT_TRUE(clients.isThere());
    const xcb_window_t editor = clients.add(QRect(0, 0, 640, 480), "Editor", 11);
    // Never mapped but still listed in the stacking order, between the other two: the reader has
    // to return it marked as not shown.
    const xcb_window_t hidden = clients.add(QRect(50, 60, 700, 500), "Chromium", 22, false);
    const xcb_window_t browser = clients.add(QRect(40, 30, 900, 600), "Chromium", 22);
    clients.stackAndActivate({ editor, hidden, browser });

    const X11DesktopWindows windows;
    // The program is named by the class "Chromium", not by the lower-case instance before it.
    EXPECT_EQ(windows.front(), (FrontProgram { QStringLiteral("Chromium"), 22 }));
    const std::vector<ClientWindow> listed = windows.frontToBack();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], (ClientWindow { 22, QRectF(40, 30, 900, 600), true, true }));
    EXPECT_FALSE(listed[1].isShown);
    EXPECT_EQ(listed[2].pid, 11);
    // Screen and work area both start at 0, 0, so the window's rectangle comes out unchanged in
    // desk coordinates.
    const DeskGeometry desk({ { QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800) } });
    EXPECT_EQ(frontWindowOf(listed, 22, desk), (DeskRect { 40, 30, 900, 600 }));
}

// The guard from end to end: the host's side with the real window list and a real
// Chromium, the pet's side with its doomscroll walk on a desk of its own. The host reports
// the feed in front; the pet counts, nudges, walks to the tab strip, reads the front tab
// again and has it closed; the Closed Tabs submenu offers it back.
TEST(DoomscrollGuardWithChromium, ThePetNudgesThenClosesTheFeedInFrontAndItCanBeReopened)
{
    test::ChromiumProcess chromium;
    if (!chromium.isRunning())
        GTEST_SKIP() << "no Chromium to guard: " << chromium.why().toStdString();
    ClientWindows clients;
    ASSERT_TRUE(clients.isThere());
    // This window is made by the test but carries the real browser's pid, which ties the frame
    // 100, 100, 1000 x 700 to the process whose tabs are read.
    clients.stackAndActivate({ clients.add(QRect(100, 100, 1000, 700), "Chromium", static_cast<std::uint32_t>(chromium.pid())) });
    test::LoopbackServer site;
    test::ScriptedReply page;
    page.headers = { { "Content-Type", "text/html" } };
    page.body = "<title>Endless</title><p>one more post</p>";
    site.setFallback(page);
    const QString feed = site.baseUrl().toString() + QStringLiteral("/feed");
    ASSERT_TRUE(chromium.openPage(feed));

    // The host: the guard on, nag after 1 minute and close after 2, this computer's own
    // pages counted as a feed.
    test::FakeClock clock { QDateTime::currentMSecsSinceEpoch() };
    std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    DeskBrowser browser(*settings, clock);
    browser.setNagMinutes(1);
    browser.setStoredCloseMinutes(2);
    browser.setSites({ "127.0.0.1" });
    // The port is put in the settings, where the lambda given to DevToolsBrowser looks it up
    // through debugPort() on each call.
    ASSERT_TRUE(settings->store().put(DeskBrowser::debugPortKey, PrefValue { std::int64_t { chromium.port() } }));
    QTemporaryDir data;
    ClosedTabs closedTabs(data.filePath(QStringLiteral("closed-tabs.json")));
    const X11DesktopWindows windows;
    ExtensionBrowsers extensions;
    DevToolsBrowser devTools([&] { return browser.debugPort(); });
    BrowserScriptingChain scripting({ &extensions, &devTools });
    LinkedMessengers link;
    DeskNotices notices(link.host());
    const DeskGeometry deskArea({ { QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770) } });
    DoomscrollGuard guard({
        .browser = browser,
        .scripting = scripting,
        .windows = windows,
        .closedTabs = closedTabs,
        .clock = clock,
        .isShown = [] { return true; },
        .desk = [&] { return deskArea; },
        .sendTab = [&](const TabReport& report, std::function<void(bool)> isFeed) { notices.tab(report, std::move(isFeed)); },
    });
    MethodChannel hostSide(hostChannel::desk, link.host());
    // Each responder is copied into its callback, because the browser may answer after this
    // handler has returned. With no front tab the pet gets an empty value, not an error.
    hostSide.setMethodCallHandler([&](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == deskCall::frontTab)
            guard.frontTab([responder](const std::optional<BrowserTab>& tab) { responder.success(tab ? tab->toValue() : Value()); });
        else if (call.method == deskCall::closeTab)
            guard.closeTab(call.arguments, [responder](bool closed) { responder.success(closed); });
        else
            responder.notImplemented();
    });

    // The pet.
    test::FakeBehaviourDesk desk;
    desk.roam().room.areas = { { 0, 0, 1600, 1000 } };
    desk.roam().put(1000, 700);
    DeskChannel deskChannel(link.engine());
    ShooWalk walk(desk, deskChannel);
    std::vector<TabReport> reports;
    // Records the report before the walk judges it; the returned verdict travels back to the guard
    // and shows up as isScrolly.
    deskChannel.setHostHandlers({ .tab = [&](const TabReport& report) {
        reports.push_back(report);
        return walk.tab(report);
    } });

    // The page has loaded, title and all, before the guard looks.
    const FrontBrowser front { *knownBrowser(QStringLiteral("Chromium")), chromium.pid() };
    TabRead loaded;
    // Waits for the title, not just the address. The last read is kept outside the lambda so that
    // a failure can print what was seen.
    ASSERT_TRUE(test::waitUntil([&] {
        loaded = test::awaitReply<TabRead>([&](auto done) { devTools.readTab(front, done); }, TabRead {}, 10000);
        return loaded.title == "Endless";
    }, 15000)) << loaded.url.value_or("(none)") << " [" << loaded.title << "] " << chromium.pageUrls().join(QLatin1Char(' ')).toStdString();

    // Switched on, the guard reports at once; then a report every 15 s, as its timer sends them.
    guard.toggleShoo();
    ASSERT_TRUE(test::waitUntil([&] { return guard.lastTab().has_value(); }, 15000));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].browser, "chromium");
    EXPECT_EQ(reports[0].url, feed.toStdString());
    // The window's top at 100 less the work area's top at 30 gives 70.
    EXPECT_EQ(reports[0].window, (DeskRect { 100, 70, 1000, 700 })) << "the desk starts below the screen's 30-point panel";
    EXPECT_TRUE(guard.lastTab()->isScrolly) << "the pet counts the page as a feed";
    // The first report starts the count, and eight more at 15 s make 120 s, the two-minute close
    // limit. The loop ends early once the walk is pending, and its bound makes a walk that never
    // starts fail instead of hang.
    for (int report = 1; report <= 8 && !desk.hasAfterRest(); ++report) {
        // The pet's time moves before the report is sent, so each report finds 15 s more spent on
        // the feed.
        desk.clock.advance(15'000);
        const std::size_t before = reports.size();
        guard.reportTab();
        ASSERT_TRUE(test::waitUntil([&] { return reports.size() > before; }, 15000));
        // Four steps of 15 s make the one minute set as the nag time; by then the pet must have
        // spoken once, about scrolling.
        if (report == 4) {
            EXPECT_EQ(desk.topics, std::vector<Topic> { Topic::scroll }) << "the nudge after a minute of feed";
        }
    }
    ASSERT_TRUE(desk.hasAfterRest()) << "after two minutes the pet walks to the tab strip";

    // The pet arrives, says it has had enough, hops, and asks.
    for (int i = 0; i < 100 && desk.hasAfterRest(); ++i)
        desk.run(100);
    EXPECT_EQ(desk.topics.back(), Topic::enough);
    // Reading the tab again and closing it both cross the link and wait on Chromium, so the moment
    // comes some time after the pet's last words.
    ASSERT_TRUE(test::waitUntil([&] { return !desk.moments.empty(); }, 15000));
    EXPECT_EQ(desk.moments, std::vector<Moment> { Moment::shooed });
    EXPECT_TRUE(test::waitUntil([&] { return !chromium.pageUrls().contains(feed); }, 10000));

    // The closed tab is in the Closed Tabs submenu, and choosing it opens it again.
    RecordingOpener opener;
    ShooMenu menu(guard, opener, QUrl());
    QMenu closedMenu;
    menu.fillClosed(closedMenu);
    ASSERT_FALSE(closedMenu.actions().isEmpty());
    QAction* entry = closedMenu.actions().front();
    // The label shows the host and the title without the path; what stands before them is left
    // unchecked.
    EXPECT_TRUE(entry->text().endsWith(QStringLiteral(" \u00b7 127.0.0.1 \u2014 Endless"))) << entry->text().toStdString();
    entry->trigger();
    // The whole address is opened again, path included, though the label shows just the host.
    EXPECT_EQ(opener.opened, std::vector<QUrl> { QUrl(feed) });
    // Read after the entry was chosen, so reopening must leave the record in the file. It keeps
    // the name "Chromium", where the report to the pet said "chromium".
    EXPECT_EQ(closedTabs.load().front().browser, "Chromium");
}

}
}
