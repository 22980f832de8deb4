/*
 * Runs a DeskChannel against a scripted host at the other end of a pair of linked messengers, so a
 * request, its encoding and its reply pass through the channel in both directions. The first test
 * compares the calls that reach the host, the second turns the host's replies into typed results,
 * and the third sends messages from the host to the desk's handlers. Replies come back through
 * callbacks, so the tests wait for an answer or for the recorded calls before comparing. The
 * fixture owns both ends, and its messengers have to exist before either.
 */
#include "pet/host_link/desk_channel.h"

#include "tests/support/event_loop.h"
#include "toolkit/linked_messengers.h"

#include <gtest/gtest.h>
#include <map>

namespace pemmo {
namespace {

// The host's end of "pet/desk": answers each method with a chosen reply and records the calls.
class FakeDeskHost {
public:
    // The handler captures this and the channel is a member, so the fake has to stay at one
    // address while its handler is set.
    explicit FakeDeskHost(BinaryMessenger& messenger)
        : m_channel(hostChannel::desk, messenger)
    {
        // The call is recorded before the reply goes out, so a test that has its answer can
        // already find the call in the list.
        m_channel.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call);
            const auto it = replies.find(call.method);
            // A method without an entry gets a null success, not notImplemented. Tests that care
            // about the call alone can therefore leave the replies empty and still see no failure.
            responder.reply(it == replies.end() ? MethodReply::success({}) : it->second);
        });
    }

    // Sends a message from the host to the desk and waits for the desk's reply, so whatever a
    // handler did is visible once this returns.
    MethodReply tell(const std::string& method, const Value& args = {})
    {
        return test::awaitReply<MethodReply>([&](auto reply) { m_channel.invokeMethod(method, args, reply); },
            MethodReply::error("test", "no answer"));
    }

    std::map<std::string, MethodReply> replies;
    std::vector<MethodCall> calls;

private:
    MethodChannel m_channel;
};

// T has to be named by the caller because it appears in the result alone, while Ask is deduced
// from the lambda. The result is still wrapped, so a caller unwraps it with * or looks at its
// failure.
template<typename T, typename Ask>
Result<T> await(Ask ask)
{
    return test::awaitReply<Result<T>>(ask, Result<T>::failed("test", "no answer"));
}

class DeskChannelTest : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the link comes first because the
    // host and the desk are both made from its messengers.
    LinkedMessengers m_link;
    FakeDeskHost m_host { m_link.host() };
    DeskChannel m_desk { m_link.engine() };
};

TEST_F(DeskChannelTest, SendsEachCallWithItsArgument)
{
    bool windowSet = false;
    m_desk.hot({ { 10, 20, 30, 40 } });
    // The fake's default null success arrives here as an empty failure, which is what sets the
    // flag.
    m_desk.window({ 0, 0, 800, 600 }, [&](const std::optional<Failure>& failure) { windowSet = !failure; });
    m_desk.openPanel({ PanelScreen::hunt, 3 });
    m_desk.hidePet({ 0 });
    m_desk.setQuiet(true);
    m_desk.setHideInCalls(false);
    m_desk.playSound({ "purr.wav", .5, 1 });
    // The input flag set here does not reach the host: alert sends it as false, and askText below
    // sends the same "alert" method with it as true. The expected list pins both.
    m_desk.alert({ .title = "Hi", .input = true }, {});
    m_desk.askText({ .title = "Where?" }, {});
    m_desk.quit();
    // The calls have no common answer to wait for, so this waits for all ten to be recorded and
    // for the window callback, which needs a further trip back.
    ASSERT_TRUE(test::waitUntil([&] { return m_host.calls.size() == 10 && windowSet; }));
    const std::vector<MethodCall> expected {
        { "hot", ValueMap { { "x", 10.0 }, { "y", 20.0 }, { "w", 30.0 }, { "h", 40.0 } } },
        { "window", ValueMap { { "x", 0.0 }, { "y", 0.0 }, { "w", 800.0 }, { "h", 600.0 } } },
        { "openPanel", ValueMap { { "screen", "hunt" }, { "age", 3 } } },
        { "hidePet", ValueMap { { "until", 0 } } },
        { "setQuiet", ValueMap { { "on", true } } },
        { "setHideInCalls", ValueMap { { "on", false } } },
        { "playSound", ValueMap { { "file", "purr.wav" }, { "volume", .5 }, { "rate", 1.0 } } },
        { "alert", AlertRequest { .title = "Hi", .input = false }.toValue() },
        { "alert", AlertRequest { .title = "Where?", .input = true }.toValue() },
        { "quit", Value() },
    };
    EXPECT_EQ(m_host.calls, expected);
}

TEST_F(DeskChannelTest, ReadsRepliesAndTellsNullApartFromFailures)
{
    m_host.replies = {
        { "menu", MethodReply::success("fetch") },
        { "deskState", MethodReply::success(DeskState { true, false, true, false }.toValue()) },
        { "closeTab", MethodReply::success(true) },
        { "screens", MethodReply::success(ValueList { DeskRect { 0, 0, 1920, 1050 }.toValue() }) },
        { "alert", MethodReply::success(1) },
    };
    // The outer * unwraps the Result; the optional inside is then compared with the plain value,
    // so an empty one would not match.
    EXPECT_EQ(*await<std::optional<std::string>>([&](auto done) { m_desk.menu({}, done); }), "fetch");
    EXPECT_EQ(*await<std::optional<DeskState>>([&](auto done) { m_desk.deskState(done); }),
        (DeskState { true, false, true, false }));
    EXPECT_TRUE(*await<bool>([&](auto done) { m_desk.closeTab({ "b", "u" }, done); }));
    EXPECT_EQ(*await<std::vector<DeskRect>>([&](auto done) { m_desk.screens(done); }),
        (std::vector<DeskRect> { { 0, 0, 1920, 1050 } }));
    EXPECT_EQ(*await<std::int64_t>([&](auto done) { m_desk.alert({}, done); }), 1);

    // Null means nothing: no choice, no state, no tab, not closed.
    m_host.replies.clear();
    // With the map cleared the fake answers null to everything, and these calls must still
    // succeed, with the emptiness inside the result.
    EXPECT_EQ(*await<std::optional<std::string>>([&](auto done) { m_desk.menu({}, done); }), std::nullopt);
    EXPECT_EQ(*await<std::optional<DeskState>>([&](auto done) { m_desk.deskState(done); }), std::nullopt);
    EXPECT_EQ(*await<std::optional<BrowserTab>>([&](auto done) { m_desk.frontTab(done); }), std::nullopt);
    EXPECT_FALSE(*await<bool>([&](auto done) { m_desk.closeTab({ "b", "u" }, done); }));
    EXPECT_EQ(*await<std::optional<std::string>>([&](auto done) { m_desk.askText({}, done); }), std::nullopt);

    struct Case {
        MethodReply reply;
        std::string code;
    };
    // The expected code shows where a failure arose: the host's own code is passed on, an
    // unimplemented method gets a fixed one, and a success holding a list where text is due
    // becomes "reply".
    const Case failures[] = {
        { MethodReply::error("auth", "could not start"), "auth" },
        { MethodReply::notImplemented(), "notImplemented" },
        { MethodReply::success(ValueList {}), "reply" },
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.code);
        m_host.replies = { { "webAuth", c.reply } };
        const Result<std::optional<std::string>> reply
            = await<std::optional<std::string>>([&](auto done) { m_desk.webAuth({ "https://a.test", "pemmo" }, done); });
        ASSERT_FALSE(reply.isOk());
        EXPECT_EQ(reply.failure().code, c.code);
    }
}

TEST_F(DeskChannelTest, HandsTheHostsMessagesToTheDesk)
{
    // The handlers capture this local by reference while the desk belongs to the fixture and
    // outlives it, so they must be cleared before the test body ends.
    std::vector<std::string> heard;
    DeskChannel::HostHandlers handlers;
    handlers.mouse = [&](const DeskPoint& p) { heard.push_back("mouse " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); };
    handlers.screens = [&](const std::vector<DeskRect>& s) { heard.push_back("screens " + std::to_string(s.size())); };
    handlers.shown = [&](bool isShown) { heard.push_back(isShown ? "shown" : "hidden"); };
    handlers.fetch = [&] { heard.push_back("fetch"); };
    handlers.slider = [&](const SliderMove& m) { heard.push_back("slider " + m.id); };
    // This handler's return value becomes the reply to the host: true for the feed's address,
    // false for a report without one.
    handlers.tab = [&](const TabReport& r) {
        heard.push_back("tab " + std::to_string(r.nagMinutes));
        return r.url == std::optional<std::string>("https://feed.test");
    };
    handlers.fromPanel = [&](const PanelMessage& m) { heard.push_back("panel " + m.what); };
    m_desk.setHostHandlers(std::move(handlers));

    EXPECT_EQ(m_host.tell("mouse", DeskPoint { 5, 6 }.toValue()), MethodReply::success({}));
    // Whole numbers stand for doubles.
    m_host.tell("mouse", ValueMap { { "x", std::int64_t(7) }, { "y", std::int64_t(8) } });
    m_host.tell("screens", ValueList { DeskRect {}.toValue(), DeskRect {}.toValue() });
    m_host.tell("shown", false);
    // Text is not a boolean, yet the message is still delivered, as false. That gives the second
    // "hidden" in the expected list.
    m_host.tell("shown", "yes");
    m_host.tell("fetch");
    // Without an id the move is delivered under the default "slider", hence "slider slider" below.
    m_host.tell("slider", ValueMap { { "value", 1.5 } });
    EXPECT_EQ(m_host.tell("tab", ValueMap { { "url", "https://feed.test" } }), MethodReply::success(true));
    EXPECT_EQ(m_host.tell("tab", ValueMap { { "off", true } }), MethodReply::success(false));
    m_host.tell("fromPanel", PanelMessage { "huntFind", ValueMap {} }.toValue());
    // While handlers are set, an unknown method is answered with a null success and adds nothing
    // to the list.
    EXPECT_EQ(m_host.tell("dance"), MethodReply::success({}));

    const std::vector<std::string> expected { "mouse 5,6", "mouse 7,8", "screens 2", "hidden", "hidden", "fetch",
        "slider slider", "tab 15", "tab 15", "panel huntFind" };
    EXPECT_EQ(heard, expected);

    // An argument that cannot be read reaches no handler and is answered with an error.
    heard.clear();
    // One bad entry rejects the whole screens message here, although screenListFrom on its own
    // drops such an entry and keeps the others.
    const std::pair<const char*, Value> unusable[] = {
        { "mouse", ValueMap { { "x", "left" }, { "y", 1.0 } } },
        { "mouse", Value() },
        { "screens", ValueList { DeskRect {}.toValue(), "junk" } },
        { "screens", "all of them" },
        { "slider", ValueMap { { "value", "big" } } },
        { "fromPanel", ValueList {} },
    };
    for (const auto& [method, args] : unusable) {
        SCOPED_TRACE(method);
        EXPECT_EQ(m_host.tell(method, args).kind, MethodReply::Kind::error);
    }
    EXPECT_TRUE(heard.empty());

    // Once cleared, even a known method is answered as not implemented, so the host can tell an
    // absent desk from one that had nothing to say.
    m_desk.clearHostHandlers();
    EXPECT_EQ(m_host.tell("fetch"), MethodReply::notImplemented());
}

}
}
