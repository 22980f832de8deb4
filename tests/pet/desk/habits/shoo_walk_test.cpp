/*
 * Plays the walk to the tab strip against a fake desk and a fake host joined by linked messengers.
 * Tests advance desk.clock and then hand in a report, because the count grows by the time between
 * reports. When the close falls due the walk leaves an act on the desk; arriveAndHop runs it,
 * after which the host is asked for its front tab and, if that still matches, told to close it.
 * What the host answers is set through `front`, and `calls` keeps its requests in order.
 */
#include "pet/desk/habits/shoo_walk.h"

#include "pet/host_link/desk_channel.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_behaviour_desk.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pemmo {
namespace {

constexpr const char* browser = "org.example.browser";
constexpr const char* feedUrl = "https://www.reddit.com/r/all";

// The walk over a fake host whose front tab the test sets; it closes what it is asked to.
class ShooWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        desk.roam().room.areas = { { 0, 0, 1600, 1000 } };
        desk.roam().put(1000, 700);
        m_host.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call);
            if (call.method == deskCall::frontTab)
                responder.success(front ? front->toValue() : Value {});
            else if (call.method == deskCall::closeTab)
                responder.success(true);
            else
                responder.notImplemented();
        });
    }

    // With 1 and 2 minutes set, the nudge is due at 60 s and the close at 120 s of scrolling.
    TabReport report(std::optional<std::string> url = feedUrl) const
    {
        TabReport tab;
        tab.nagMinutes = 1;
        tab.closeMinutes = 2;
        tab.browser = browser;
        tab.url = std::move(url);
        tab.window = DeskRect { 100, 50, 1200, 800 };
        return tab;
    }
    // Feed reports 15 s apart until the walk to the tab strip starts.
    void scrollUntilTheWalk()
    {
        // Nine rounds are enough for a fresh walk: its first report has no earlier one to measure
        // from and counts 0, and eight more make 8 * 15 = 120 s.
        for (int i = 0; i < 9 && !desk.hasAfterRest(); ++i) {
            desk.clock.advance(15'000);
            walk.tab(report());
        }
        ASSERT_TRUE(desk.hasAfterRest());
    }
    // Runs the walk and the hop, then lets the host answer.
    void arriveAndHop()
    {
        // The act is run in small steps with an upper bound, so a walk that never ends fails the
        // test and does not hang it. The host's answers need the event loop, hence the spin
        // afterwards.
        for (int i = 0; i < 100 && desk.hasAfterRest(); ++i)
            desk.run(100);
        test::spinEvents(50);
    }
    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const MethodCall& call : calls)
            names.push_back(call.method);
        return names;
    }
    bool has(EyeGesture gesture) const
    {
        return std::find(desk.gestures.begin(), desk.gestures.end(), gesture) != desk.gestures.end();
    }

    test::FakeBehaviourDesk desk;
    // The order of these members matters: the channels are built on the link, and the walk on the
    // desk and the engine's channel.
    LinkedMessengers m_link;
    MethodChannel m_host { hostChannel::desk, m_link.host() };
    DeskChannel m_desk { m_link.engine() };
    ShooWalk walk { desk, m_desk };
    // Another page of the site in feedUrl. The close is still expected, so the tab is matched by
    // its site and not by the whole address.
    std::optional<BrowserTab> front = BrowserTab { browser, "https://www.reddit.com/r/pics" };
    std::vector<MethodCall> calls;
};

TEST_F(ShooWalkTest, ANudgeThenAWalkToTheTabStripAndTheClose)
{
    EXPECT_TRUE(walk.tab(report()));
    for (int i = 0; i < 4; ++i) {
        desk.clock.advance(15'000);
        walk.tab(report());
    }
    EXPECT_EQ(desk.topics, (std::vector<Topic> { Topic::scroll }));
    EXPECT_TRUE(has(EyeGesture::sideEye));

    scrollUntilTheWalk();
    EXPECT_EQ(walk.clock().scrolled(), 0) << "the count starts afresh as the walk starts";
    // The window is 1200 wide, so the centre goes 1200 / 5 = 240 in from its left edge at 100,
    // less 50 for half the pet; the top is 50 + 44.
    EXPECT_EQ(desk.roam().travel().to, (DeskPoint { 100 + 240 - 50, 94 }));
    arriveAndHop();
    EXPECT_EQ(desk.topics.back(), Topic::enough);
    // The pet wanders off once the host has answered, so this wait covers both calls.
    ASSERT_TRUE(test::waitUntil([&] { return desk.wanders > 0; }));
    EXPECT_EQ(methods(), (std::vector<std::string> { deskCall::frontTab, deskCall::closeTab }));
    EXPECT_EQ(BrowserTab::fromValue(calls.back().arguments), front) << "the tab in front now is closed";
    EXPECT_TRUE(has(EyeGesture::happy));
    EXPECT_EQ(desk.moments, (std::vector<Moment> { Moment::shooed }));
}

TEST_F(ShooWalkTest, NothingIsClosedUnlessTheSameBrowserStillShowsTheSameFeed)
{
    const std::optional<BrowserTab> fronts[] = {
        BrowserTab { browser, "https://example.org/news" }, // switched away from the feeds
        BrowserTab { browser, "https://x.com/home" }, // another feed
        BrowserTab { "org.example.other", feedUrl }, // another browser
        std::nullopt,
    };
    for (const std::optional<BrowserTab>& now : fronts) {
        calls.clear();
        // Left over from the round before, this would end the wait below at once.
        desk.wanders = 0;
        // A gap this long restarts the count at 60 s, so four more reports of 15 s bring the next
        // walk.
        desk.clock.advance(200'000);
        walk.tab(report());
        scrollUntilTheWalk();
        // Changed only after the walk has started: the host is asked on arrival, not when the
        // close falls due.
        front = now;
        arriveAndHop();
        ASSERT_TRUE(test::waitUntil([&] { return desk.wanders > 0; }));
        EXPECT_EQ(methods(), (std::vector<std::string> { deskCall::frontTab })) << (now ? now->url : "none");
    }
    EXPECT_TRUE(desk.moments.empty());
}

TEST_F(ShooWalkTest, AnOffReportEndsTheWalkWithoutClosing)
{
    scrollUntilTheWalk();
    desk.run(200);
    TabReport off;
    off.off = true;
    EXPECT_FALSE(walk.tab(off));
    EXPECT_FALSE(desk.hasAfterRest());
    arriveAndHop();
    // With the act gone arriveAndHop had nothing to run; this gives a late step the time to show
    // itself.
    desk.run(3000);
    test::spinEvents(50);
    EXPECT_TRUE(calls.empty());
    // The nudge at 60 s has put a topic in the list, so back() is valid here.
    EXPECT_NE(desk.topics.back(), Topic::enough);
}

TEST_F(ShooWalkTest, APetThatMayNotShooWaitsAndIsAskedAgain)
{
    // The close falls due with the 9th report, in the call; the 10th comes after it.
    for (int i = 0; i < 10; ++i) {
        desk.clock.advance(15'000);
        desk.isInCall = i < 9;
        walk.tab(report());
        EXPECT_EQ(desk.hasAfterRest(), i == 9) << i;
    }
    EXPECT_TRUE(desk.topics.empty()) << "the nudge is lost in the call";
    EXPECT_TRUE(desk.hasAfterRest()) << "the close is asked again after the call";

    // Away on an errand the pet does not walk either.
    ShooWalk other(desk, m_desk);
    // The first walk's act must go, or the check at the end would find it and fail.
    desk.pendingAct = nullptr;
    desk.errandOn = true;
    // Ten reports reach 9 * 15 = 135 s, past the close at 120 s, and the call is over, so the
    // errand alone holds the pet back.
    for (int i = 0; i < 10; ++i) {
        desk.clock.advance(15'000);
        other.tab(report());
    }
    EXPECT_FALSE(desk.hasAfterRest());
}

TEST_F(ShooWalkTest, TheCountRestartsAfterAGapAModeChangeAndTimeOffFeeds)
{
    walk.tab(report());
    desk.clock.advance(30'000);
    walk.tab(report());
    EXPECT_EQ(walk.clock().scrolled(), 30);
    desk.clock.advance(61'000);
    walk.tab(report());
    EXPECT_EQ(walk.clock().scrolled(), 60) << "a gap over a minute resets, then counts a minute";
    TabReport fast = report();
    fast.fast = true;
    fast.nagMinutes = 15;
    fast.closeMinutes = 20;
    desk.clock.advance(5000);
    walk.tab(fast);
    EXPECT_TRUE(walk.clock().isFast());
    EXPECT_EQ(walk.clock().closeAt(), 40);
    EXPECT_EQ(walk.clock().scrolled(), 5);
    fast.url = "https://example.org/";
    desk.clock.advance(4000);
    EXPECT_FALSE(walk.tab(fast));
    EXPECT_EQ(walk.clock().scrolled(), 5);
    desk.clock.advance(6000);
    walk.tab(fast);
    EXPECT_EQ(walk.clock().scrolled(), 0) << "10 s off feeds reset a fast count";
}

}
}
