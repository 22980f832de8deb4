/*
 * Checks how the front tab of a Chromium browser is read and closed through its debugging port. A
 * read fetches the list of targets over HTTP and keeps the pages; a close also sends a request
 * over WebSocket, through a module loaded when first needed. Most tests use scripted servers or a
 * closed port, and one drives a real Chromium if there is one. Results tell apart a browser that
 * cannot be reached, one that failed to answer properly and one that answered.
 */
#include "host/guard/devtools_browser.h"
#include "host/guard/web_socket_request.h"
#include "tests/support/chromium_process.h"
#include "tests/support/event_loop.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_server.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::ScriptedReply;

// DevToolsBrowser talks to the Chromium family; the Firefox entry is here to be turned down.
const FrontBrowser chromium { KnownBrowser { "chromium", "Chromium", BrowserFamily::chromium }, 1 };
const FrontBrowser firefox { KnownBrowser { "firefox", "Firefox", BrowserFamily::firefox }, 1 };

// Turns the callback into a return value by waiting for it for up to 15 seconds. The empty TabRead
// is handed in for the case that no reply comes.
TabRead readTab(DevToolsBrowser& browser, const FrontBrowser& front)
{
    return test::awaitReply<TabRead>([&](auto done) { browser.readTab(front, done); }, TabRead {}, 15000);
}

// The address is the one the caller believes to be in front; a front tab with another address is
// left open.
TabClosing closeTab(DevToolsBrowser& browser, const std::string& url)
{
    return test::awaitReply<TabClosing>([&](auto done) { browser.closeTab(chromium, url, done); }, TabClosing {}, 15000);
}

TEST(PageTargets, AreThePagesOfTheListInItsOrder)
{
    const QByteArray list = R"([
        {"id": "A", "type": "page", "url": "https://feed.example/", "title": "Feed &amp;lt; &quot;Q&#39;s&quot; &lt;b&gt;"},
        {"id": "B", "type": "browser_ui", "url": "chrome://omnibox/", "title": "Omnibox"},
        {"id": "C", "type": "service_worker", "url": "https://feed.example/sw.js"},
        {"type": "page", "url": "https://no-id.example/"},
        {"id": "D", "type": "page", "url": "about:blank", "title": 3}
    ])";
    // Titles are unescaped by one level only, so "&amp;lt;" becomes "&lt;" and not "<". The page
    // without an id is dropped, while a title that is not text only turns into an empty one.
    EXPECT_EQ(pageTargetsFrom(list),
        (std::vector<PageTarget> { { "A", "https://feed.example/", "Feed &lt; \"Q's\" <b>" }, { "D", "about:blank", "" } }));
    // No list at all gives nullopt, which a caller can tell from a list without pages.
    EXPECT_EQ(pageTargetsFrom("{}"), std::nullopt);
    EXPECT_EQ(pageTargetsFrom("not json"), std::nullopt);
}

TEST(DevToolsBrowser, NobodyOnThePortOrAnotherFamilyIsUnreachable)
{
    // A port that was just free.
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one, and closing the probe
    // leaves nobody listening there.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    DevToolsBrowser closedPort([port] { return port; });
    EXPECT_EQ(readTab(closedPort, chromium).reach, ScriptReach::unreachable);
    // Port 0 stands for no debugging port.
    DevToolsBrowser noPort([] { return 0; });
    EXPECT_EQ(readTab(noPort, chromium).reach, ScriptReach::unreachable);
    DevToolsBrowser any([port] { return port; });
    EXPECT_EQ(readTab(any, firefox).reach, ScriptReach::unreachable);
}

// A local program on the port that answers without end, or never: the answer is a
// failure in bounded time and memory.
TEST(DevToolsBrowser, AnEndlessOrSilentAnswerOnThePortFails)
{
    ScriptedReply endless;
    // A run of opening brackets never becomes a complete JSON value, however much of it is read.
    endless.body = std::string(64 * 1024, '[');
    endless.endlessBody = true;
    ScriptedReply silent;
    silent.neverFinishBody = true;
    ScriptedReply moved;
    moved.status = 302;
    moved.headers = { { "Location", "http://192.0.2.1/json/list" } };
    for (const ScriptedReply& reply : { endless, silent, moved }) {
        test::LoopbackServer server;
        server.setFallback(reply);
        DevToolsBrowser browser([&] { return server.port(); });
        // Something did answer on the port, so this is a failure and not "unreachable".
        EXPECT_EQ(readTab(browser, chromium).reach, ScriptReach::failed);
        // One request for each read: nothing is tried again, and the redirect also ends as a
        // failure.
        EXPECT_EQ(server.requestCount(), 1u);
    }
}

TEST(DevToolsBrowser, ReadsAndClosesTheFrontTabOfARealChromium)
{
    test::ChromiumProcess browser;
    if (!browser.isRunning())
        GTEST_SKIP() << "no Chromium to drive: " << browser.why().toStdString();
    DevToolsBrowser devTools([&] { return browser.port(); });
    // The quotes and the backslash in the title must come through the JSON unchanged.
    ASSERT_TRUE(browser.openPage(QStringLiteral("data:text/html,<title>Feed \"quoted\" \\ page</title>scrolling")));

    const TabRead read = readTab(devTools, chromium);
    ASSERT_EQ(read.reach, ScriptReach::answered);
    ASSERT_TRUE(read.url.has_value());
    EXPECT_TRUE(read.url->starts_with("data:text/html,")) << *read.url;
    // The title can arrive later than the address, so the tab is read again until it matches.
    EXPECT_TRUE(test::waitUntil([&] { return readTab(devTools, chromium).title == "Feed \"quoted\" \\ page"; }, 10000));

    // A page that is no longer in front is left open.
    const TabClosing other = closeTab(devTools, "https://another.example/");
    // The browser was reached, but nothing was closed and no title is given.
    EXPECT_EQ(other, (TabClosing { ScriptReach::answered, false, "" }));
    EXPECT_TRUE(browser.pageUrls().contains(QString::fromStdString(*read.url)));
    // Only closing a tab speaks WebSocket: its libraries come with the first tab closed.
    EXPECT_FALSE(test::isLoaded(QStringLiteral("libQt6WebSockets")));

    const TabClosing closing = closeTab(devTools, *read.url);
    EXPECT_EQ(closing, (TabClosing { ScriptReach::answered, true, "Feed \"quoted\" \\ page" }));
    EXPECT_TRUE(test::isLoaded(QString::fromLatin1(webSocketModule)));
    // The reply can come before the page has left the browser's list, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return !browser.pageUrls().contains(QString::fromStdString(*read.url)); }, 10000));
}

TEST(WebSocketRequest, AMissingModuleIsARequestDoneWithFalseLaterAndSaysWhy)
{
    const test::LogCapture log;
    QObject context;
    std::optional<bool> result;
    // The address and the reply handler are not what fails here: the module name in the last
    // argument cannot be loaded. The handler would answer true, so the false below cannot come
    // from it.
    sendOverWebSocket(WebSocketRequest { .url = QUrl(QStringLiteral("ws://127.0.0.1:9/")), .text = QStringLiteral("{}"),
                          .largestMessageBytes = 1024, .timeoutMs = 1000 },
        &context, [](const QString&) { return std::optional<bool>(true); }, [&](bool done) { result = done; },
        QStringLiteral("pemmo-no-such-module.so"));
    // Even a failure known at once is reported from the event loop, so a caller never gets its
    // callback before the call has returned.
    EXPECT_FALSE(result) << "answered inside the call";
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(log.countStartingWith("Module pemmo-no-such-module.so is not available"), 1u);
    EXPECT_EQ(log.countContaining("cannot be reached without the module"), 1u);
}

}
}
