/*
 * Connects the host's desk handlers and the desk's typed channel through a linked pair of
 * messengers and checks what crosses between them. Calls start at the desk end, the host reads
 * fake screens, a fake clock and a settable cursor, and its callbacks record their effects in the
 * fixture's vectors and counters. Replies and notices arrive through the event loop, so a test has
 * to wait for a condition before it looks at those records. The default screen has a 30-point top
 * panel, which is why a y on the desk is 30 less than the same y on the screen.
 */
#include "host/desk_channels.h"

#include "host/screen_source.h"
#include "pet/host_link/desk_channel.h"
#include "pet/host_link/native_bridge.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "toolkit/linked_messengers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

class FakeScreens final : public ScreenSource {
public:
    // Returns a copy of the list as it stands, so a test can plug in a screen by changing areas
    // between two calls.
    std::vector<ScreenArea> screens() const override { return areas; }

    std::vector<ScreenArea> areas { { QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050) } };
};

template<typename T, typename Ask>
Result<T> await(Ask ask)
{
    // T appears in no parameter, so the caller has to name it. If no reply comes in time the
    // expectation fails and a failed result is returned, which lets the caller check isOk()
    // instead of reading an empty optional.
    std::optional<Result<T>> answer;
    ask([&](const Result<T>& reply) { answer = reply; });
    EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(Result<T>::failed("test", "no answer"));
}

// The host's handlers on one end of a link, the desk's typed channel on the other.
class DeskChannelsTest : public testing::Test {
protected:
    DeskChannelsTest()
    {
        DeskChannel::HostHandlers handlers;
        handlers.mouse = [this](const DeskPoint& cursor) { mice.push_back(cursor); };
        handlers.screens = [this](const std::vector<DeskRect>& screens) { screenReports.push_back(screens); };
        m_desk.setHostHandlers(std::move(handlers));
    }

    void waitForReplies()
    {
        // The screens request serves as a marker sent after the calls under test: once it is
        // answered, the loop has run for them too. The short spin afterwards gives notices from
        // the host, which have no reply to wait for, a chance to arrive.
        std::optional<Result<std::vector<DeskRect>>> done;
        m_desk.screens([&](const Result<std::vector<DeskRect>>& reply) { done = reply; });
        ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
        test::spinEvents(5);
    }

    FakeScreens m_screens;
    test::FakeClock m_clock { 1000 };
    std::vector<QRectF> hotRects;
    std::vector<QRectF> frames;
    int quits = 0;
    QPointF cursor { 500, 500 };
    std::vector<DeskPoint> mice;
    std::vector<std::vector<DeskRect>> screenReports;

    // The link has to be declared before both ends, because members are built in order of
    // declaration and m_host and m_desk take their messengers from it. The screens and the clock
    // stand above m_host for the same reason.
    LinkedMessengers m_link;
    DeskChannels m_host { m_link.host(), m_screens, m_clock,
        { [this](const QRectF& r) { hotRects.push_back(r); }, [this](const QRectF& r) { frames.push_back(r); },
            [this] { ++quits; }, [this] { return std::optional<QPointF>(cursor); } } };
    DeskChannel m_desk { m_link.engine() };
};

TEST_F(DeskChannelsTest, HotStoresTheRectangleOnScreenAndReportsTheCursorAtOnce)
{
    // The outer optional tells whether a reply came, the inner one whether it carried a failure.
    // An engaged outer value holding nullopt is therefore success.
    std::optional<std::optional<Failure>> done;
    m_desk.hot({ 100, 200, 50, 60 }, [&](const std::optional<Failure>& failure) { done = failure; });
    ASSERT_TRUE(test::waitUntil([&] { return done.has_value(); }));
    EXPECT_EQ(*done, std::nullopt);
    EXPECT_EQ(hotRects, std::vector<QRectF> { QRectF(100, 230, 50, 60) });
    EXPECT_EQ(m_host.hotRect(), QRectF(100, 230, 50, 60));
    ASSERT_TRUE(test::waitUntil([&] { return !mice.empty(); }));
    EXPECT_EQ(mice, (std::vector<DeskPoint> { { 500, 470 } }));
}

TEST_F(DeskChannelsTest, RectanglesThatAreNotFourNumbersAreIgnored)
{
    // The typed channel takes a DeskRect and so cannot send a malformed one; a raw channel of the
    // same name can. One map has text for y, the other lacks three keys. Both are answered with
    // plain success, so the empty records are what shows that they were ignored.
    MethodChannel raw(hostChannel::desk, m_link.engine());
    int replies = 0;
    raw.invokeMethod("hot", ValueMap { { "x", 1 }, { "y", "2" }, { "w", 3 }, { "h", 4 } }, [&](const MethodReply& r) {
        EXPECT_EQ(r, MethodReply::success({}));
        ++replies;
    });
    raw.invokeMethod("window", ValueMap { { "x", 1 } }, [&](const MethodReply& r) {
        EXPECT_EQ(r, MethodReply::success({}));
        ++replies;
    });
    ASSERT_TRUE(test::waitUntil([&] { return replies == 2; }));
    EXPECT_TRUE(hotRects.empty());
    EXPECT_TRUE(frames.empty());
}

TEST_F(DeskChannelsTest, WindowSetsTheFrameBeforeItReplies)
{
    std::vector<QRectF> framesAtReply;
    bool done = false;
    m_desk.window({ 0, 0, 1920, 1050 }, [&](const std::optional<Failure>&) {
        // The frames are copied inside the reply callback. Looking after the wait would also pass
        // if the frame had been set later than the reply.
        framesAtReply = frames;
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(framesAtReply, std::vector<QRectF> { QRectF(0, 30, 1920, 1050) });
}

TEST_F(DeskChannelsTest, ScreensAreTheScreensBelowTheirTopPanels)
{
    // The added screen lies to the left and has no panel. The desk's origin becomes the leftmost x
    // and the highest top below a panel, (-1280, 30), so the first screen lands at (1280, 0) and
    // the new one at (0, 100 - 30) = (0, 70).
    m_screens.areas.push_back({ QRectF(-1280, 100, 1280, 800), QRectF(-1280, 100, 1280, 800) });
    const Result<std::vector<DeskRect>> reply = await<std::vector<DeskRect>>([&](auto done) { m_desk.screens(done); });
    ASSERT_TRUE(reply.isOk());
    const std::vector<DeskRect> expected { { 1280, 0, 1920, 1050 }, { 0, 70, 1280, 800 } };
    EXPECT_EQ(*reply, expected);

    m_host.sendScreens();
    ASSERT_TRUE(test::waitUntil([&] { return !screenReports.empty(); }));
    EXPECT_EQ(screenReports.front(), expected);
}

TEST_F(DeskChannelsTest, QuitEndsTheApplication)
{
    m_desk.quit();
    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }));
}

TEST_F(DeskChannelsTest, EverythingElseIsNotImplementedSoTheDeskKeepsItsDefaults)
{
    const Result<std::optional<std::string>> menu
        = await<std::optional<std::string>>([&](auto done) { m_desk.menu({ { .label = "Fetch", .id = "fetch" } }, done); });
    ASSERT_FALSE(menu.isOk());
    EXPECT_EQ(menu.failure().code, "notImplemented");

    // The bridge is reached through static functions, so it outlives the fixture's link unless
    // reset() at the end detaches it.
    NativeBridge::install(m_link.engine());
    std::optional<bool> diagnostics;
    std::optional<std::optional<BatteryReading>> battery;
    NativeBridge::diagnostics([&](bool on) { diagnostics = on; });
    NativeBridge::battery([&](std::optional<BatteryReading> reading) { battery = reading; });
    // This asks whether both optionals have been filled, not what they hold: a battery answer of
    // "no reading" counts as arrived.
    ASSERT_TRUE(test::waitUntil([&] { return diagnostics && battery; }));
    EXPECT_TRUE(*diagnostics);
    EXPECT_EQ(*battery, std::nullopt);
    NativeBridge::reset();
}

TEST_F(DeskChannelsTest, CrashEntriesAreKeptInTheDataFolder)
{
    QTemporaryDir home;
    // The folder is set before the entry is sent, so that the log lands in the temporary
    // directory. The append has no callback to wait for, hence the polling of the file's size.
    qputenv("PEMMO_HOME", home.path().toUtf8());
    NativeBridge::install(m_link.engine());
    NativeBridge::crashLogAppend("[view] 2026-12-14 10:00:00 · paint\nboom");
    QFile log(home.filePath("crash.log"));
    EXPECT_TRUE(test::waitUntil([&] { return log.exists() && log.size() > 0; }));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("boom"));
    NativeBridge::reset();
    qunsetenv("PEMMO_HOME");
}

TEST_F(DeskChannelsTest, CursorReportsArePaced)
{
    m_desk.hot({ 0, 0, 100, 100 });
    waitForReplies();
    // Setting the hot rectangle already makes the host report the cursor; that report is dropped
    // so the list starts empty.
    mice.clear();
    const QPointF near(60, 80);  // inside the pet
    // The pet's rectangle is (0, 30, 100, 100) on the screen, centre (50, 80). The near point is
    // 10 points from it, the far one more than 1600.
    const QPointF far(1500, 900); // more than 500 points from its centre

    m_clock.advance(1000);
    m_host.cursorMoved(near);
    m_clock.advance(39);
    m_host.cursorMoved(near);
    m_clock.advance(1);
    m_host.cursorMoved(near);
    m_clock.advance(1000);
    m_host.cursorMoved(far); // only 1 s after the last report
    m_clock.advance(1000);
    m_host.cursorMoved(far);
    m_clock.advance(1999);
    m_host.cursorMoved(far);
    m_clock.advance(1);
    m_host.cursorMoved(far);
    waitForReplies();
    const std::vector<DeskPoint> expected { { 60, 50 }, { 60, 50 }, { 1500, 870 }, { 1500, 870 } };
    EXPECT_EQ(mice, expected);
}

TEST(CursorThrottle, WaitsLongerWhileTheCursorIsFar)
{
    struct Case {
        const char* name;
        QPointF cursor;
        std::int64_t afterMs;
        bool admitted;
    };
    // Distances count from the centre (50, 50): x = 550 is exactly 500 away and still gets the 40
    // ms wait, x = 600 is 550 away and gets 2000 ms.
    const QRectF hot(0, 0, 100, 100);
    // The first report always goes out; each case then asks once more, afterMs later.
    const Case cases[] = {
        { "near, too soon", { 50, 50 }, 39, false },
        { "near, in time", { 50, 50 }, 40, true },
        { "500 points away counts as near", { 550, 50 }, 40, true },
        { "far, too soon", { 600, 50 }, 1999, false },
        { "far, in time", { 600, 50 }, 2000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorThrottle throttle;
        ASSERT_TRUE(throttle.admit(c.cursor, hot, 0));
        EXPECT_EQ(throttle.admit(c.cursor, hot, c.afterMs), c.admitted);
    }
    // An empty rectangle means there is no pet to be far from, so the short wait applies even at
    // (5000, 5000).
    CursorThrottle withoutPet;
    ASSERT_TRUE(withoutPet.admit({ 5000, 5000 }, {}, 0));
    EXPECT_TRUE(withoutPet.admit({ 5000, 5000 }, {}, 40));
}

}
}
