#include "host/guard/extension_browsers.h"
#include "host/guard/browser_relay_protocol.h"
#include "tests/build_paths.h"
#include "tests/support/chromium_process.h"
#include "tests/support/event_loop.h"
#include "toolkit/json_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using jsonread::Json;

// The browser's end of our relay program: it starts the program as a browser does and
// speaks to it in the browser's framing (a 32-bit length in this machine's order, then JSON).
class ScriptedBrowser {
public:
    ScriptedBrowser(const QString& home, const QString& caller)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PEMMO_HOME"), home);
        m_relay.setProcessEnvironment(environment);
        m_relay.setProcessChannelMode(QProcess::SeparateChannels);
        m_relay.start(QStringLiteral(PEMMO_BROWSER_HOST), { caller });
        EXPECT_TRUE(m_relay.waitForStarted(5000));
    }
    ~ScriptedBrowser()
    {
        m_relay.closeWriteChannel();
        if (!m_relay.waitForFinished(3000))
            m_relay.kill();
    }

    void send(const QByteArray& json)
    {
        const auto length = static_cast<std::uint32_t>(json.size());
        m_relay.write(QByteArray(reinterpret_cast<const char*>(&length), sizeof length) + json);
    }
    void sendRaw(const QByteArray& bytes) { m_relay.write(bytes); }
    // The next message the relay wrote, or null when none came.
    Json nextMessage()
    {
        std::uint32_t length = 0;
        const bool whole = test::waitUntil([&] {
            m_buffer += m_relay.readAllStandardOutput();
            if (m_buffer.size() < 4)
                return false;
            std::memcpy(&length, m_buffer.constData(), sizeof length);
            return m_buffer.size() >= static_cast<qsizetype>(4 + length);
        });
        if (!whole)
            return nullptr;
        const QByteArray message = m_buffer.mid(4, length);
        m_buffer.remove(0, 4 + length);
        return jsonread::parse(message.toStdString()).valueOr(Json {});
    }
    QProcess& process() { return m_relay; }

private:
    QProcess m_relay;
    QByteArray m_buffer;
};

constexpr const char* chromiumCaller = "chrome-extension://bamklkpeclefgfildpndlbjnogmfjbjm/";

class ExtensionBrowsersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(browsers.listen(ExtensionBrowsers::socketPath(home.path()))); }

    FrontBrowser front(BrowserFamily family) const
    {
        return { KnownBrowser { "chromium", "Chromium", family }, QCoreApplication::applicationPid() };
    }

    QTemporaryDir home;
    ExtensionBrowsers browsers;
};

TEST_F(ExtensionBrowsersTest, ReadsAndClosesTheActiveTabThroughTheRelay)
{
    ScriptedBrowser browser(home.path(), QString::fromLatin1(chromiumCaller));
    ASSERT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 1; }, 10000));

    std::optional<TabRead> read;
    browsers.readTab(front(BrowserFamily::chromium), [&](const TabRead& r) { read = r; });
    const Json ask = browser.nextMessage();
    EXPECT_EQ(ask.value("op", ""), "activeTab");
    // An answer to a question never asked is ignored.
    browser.send(R"({"id": 999, "url": "https://stray.example/"})");
    browser.send(QByteArray::fromStdString(Json { { "id", ask.value("id", 0) }, { "url", "https://feed.example/" }, { "title", "Feed" } }.dump()));
    ASSERT_TRUE(test::waitUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, (TabRead { ScriptReach::answered, "https://feed.example/", "Feed" }));

    std::optional<TabClosing> closing;
    browsers.closeTab(front(BrowserFamily::chromium), "https://feed.example/\"x\"", [&](const TabClosing& c) { closing = c; });
    const Json close = browser.nextMessage();
    EXPECT_EQ(close.value("op", ""), "closeTab");
    EXPECT_EQ(close.value("url", ""), "https://feed.example/\"x\"");
    browser.send(QByteArray::fromStdString(Json { { "id", close.value("id", 0) }, { "closed", true }, { "title", "Feed" } }.dump()));
    ASSERT_TRUE(test::waitUntil([&] { return closing.has_value(); }));
    EXPECT_EQ(*closing, (TabClosing { ScriptReach::answered, true, "Feed" }));

    // A browser of the other family, or another process of the same, has no relay here:
    // the relay of one browser never answers for another.
    FrontBrowser otherProcess = front(BrowserFamily::chromium);
    otherProcess.pid = 1;
    for (const FrontBrowser& other : { front(BrowserFamily::firefox), otherProcess }) {
        std::optional<TabRead> answer;
        browsers.readTab(other, [&](const TabRead& r) { answer = r; });
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->reach, ScriptReach::unreachable);
    }
}

// Connections beyond what browsers need are refused, and a frame longer than a relay
// sends ends its connection, so no local program makes the pet hold megabytes.
TEST_F(ExtensionBrowsersTest, ConnectionsAndTheirPartialFramesAreCapped)
{
    const QString path = ExtensionBrowsers::socketPath(home.path());
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    const auto connectOne = [&] {
        sockets.push_back(std::make_unique<QLocalSocket>());
        sockets.back()->connectToServer(path);
        EXPECT_TRUE(sockets.back()->waitForConnected(5000));
    };
    const auto isGone = [](QLocalSocket& socket) {
        return test::waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000);
    };
    // A frame that says it is a megabyte long, of which only the head ever comes.
    QByteArray head(4, '\0');
    const std::uint32_t length = 1024 * 1024;
    std::memcpy(head.data(), &length, sizeof length);
    connectOne();
    sockets.back()->write(head + QByteArray(64, 'x'));
    EXPECT_TRUE(isGone(*sockets.back()));

    sockets.clear();
    for (std::size_t i = 0; i < browserRelay::maxRelays; ++i)
        connectOne();
    connectOne();
    EXPECT_TRUE(isGone(*sockets.back()));
    test::spinEvents(100);
    EXPECT_EQ(sockets.front()->state(), QLocalSocket::ConnectedState);

    // A place frees when a relay goes.
    sockets.front()->abort();
    sockets.pop_back();
    sockets.erase(sockets.begin());
    ScriptedBrowser browser(home.path(), QString::fromLatin1(chromiumCaller));
    EXPECT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 1; }, 10000));
}

TEST_F(ExtensionBrowsersTest, ABrokenStreamEndsTheRelayAndTheBrowserIsUnreachable)
{
    ScriptedBrowser browser(home.path(), QStringLiteral("/home/user/.mozilla/native-messaging-hosts/com.tarnwelly.pet.shoo.json"));
    ASSERT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 1; }, 10000));
    std::optional<TabRead> read;
    browsers.readTab(front(BrowserFamily::firefox), [&](const TabRead& r) { read = r; });
    EXPECT_EQ(browser.nextMessage().value("op", ""), "activeTab");

    // A length no browser sends: the relay gives up on the stream.
    browser.sendRaw(QByteArray(4, '\xff'));
    ASSERT_TRUE(browser.process().waitForFinished(5000));
    EXPECT_NE(browser.process().exitCode(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return read.has_value(); }));
    EXPECT_EQ(read->reach, ScriptReach::failed);
    ASSERT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 0; }));

    std::optional<TabRead> after;
    browsers.readTab(front(BrowserFamily::firefox), [&](const TabRead& r) { after = r; });
    ASSERT_TRUE(test::waitUntil([&] { return after.has_value(); }));
    EXPECT_EQ(after->reach, ScriptReach::unreachable);
}

// Connections that only sit there are closed in time, so they cannot hold the relays'
// places for good; a relay, which answers the pet's pings, stays.
TEST(ExtensionBrowsersSilence, ConnectionsThatSayNothingAreClosedAndRelaysStay)
{
    const QTemporaryDir home;
    constexpr int silentMs = 3000;
    ExtensionBrowsers browsers(silentMs);
    ASSERT_TRUE(browsers.listen(ExtensionBrowsers::socketPath(home.path())));
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (std::size_t i = 0; i < browserRelay::maxRelays; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(ExtensionBrowsers::socketPath(home.path()));
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    // Turned away while the idle connections hold every place, the relay tries again
    // and gets in once they are closed.
    ScriptedBrowser browser(home.path(), QString::fromLatin1(chromiumCaller));
    ASSERT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 1; }, 30000));
    for (const std::unique_ptr<QLocalSocket>& socket : idle)
        EXPECT_TRUE(test::waitUntil([&] { return socket->state() == QLocalSocket::UnconnectedState; }, 5000));
    test::spinEvents(2 * silentMs);
    EXPECT_EQ(browsers.relayCount(), 1u);
}

}
}

namespace pemmo {
namespace {

// The extension itself, loaded into a headless Chromium that starts our relay program
// from the manifest in its profile, as `make browser-host` would have written it.
TEST(ExtensionInChromium, ReadsAndClosesTheActiveTab)
{
    QTemporaryDir home;
    ExtensionBrowsers browsers;
    ASSERT_TRUE(browsers.listen(ExtensionBrowsers::socketPath(home.path())));
    test::ChromiumProcess::Setup setup;
    setup.switches = { QStringLiteral("--load-extension=") + QStringLiteral(PEMMO_SOURCE_DIR) + QStringLiteral("/extension") };
    setup.environment.insert(QStringLiteral("PEMMO_HOME"), home.path());
    setup.prepare = [](const QString& profile) {
        QFile templateFile(QStringLiteral(PEMMO_SOURCE_DIR) + QStringLiteral("/extension/com.tarnwelly.pet.shoo.chromium.json.in"));
        ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
        const QByteArray manifest = templateFile.readAll().replace("@PROGRAM@", PEMMO_BROWSER_HOST);
        ASSERT_TRUE(QDir(profile).mkpath(QStringLiteral("NativeMessagingHosts")));
        QFile out(profile + QStringLiteral("/NativeMessagingHosts/com.tarnwelly.pet.shoo.json"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(manifest);
    };
    test::ChromiumProcess chromium(setup);
    if (!chromium.isRunning())
        GTEST_SKIP() << "no Chromium to load the extension into: " << chromium.why().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return browsers.relayCount() == 1; }, 20000)) << "the extension did not start its relay";

    const FrontBrowser front { KnownBrowser { "chromium", "Chromium", BrowserFamily::chromium }, chromium.pid() };
    const QString page = QStringLiteral("data:text/html,<title>Scroll</title>on");
    ASSERT_TRUE(chromium.openPage(page));
    TabRead read;
    EXPECT_TRUE(test::waitUntil([&] {
        read = test::awaitReply<TabRead>([&](auto done) { browsers.readTab(front, done); });
        return read.url == page.toStdString() && read.title == "Scroll";
    }, 10000)) << read.url.value_or("(no url)") << " " << read.title;

    const TabClosing closing = test::awaitReply<TabClosing>([&](auto done) { browsers.closeTab(front, page.toStdString(), done); });
    EXPECT_EQ(closing, (TabClosing { ScriptReach::answered, true, "Scroll" }));
    EXPECT_TRUE(test::waitUntil([&] { return !chromium.pageUrls().contains(page); }, 10000));
}

}
}
