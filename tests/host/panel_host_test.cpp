/*
 * Runs the panel and share hosts against real child processes and talks to those over their
 * messengers. A child can be asked for its arguments, to echo a value, or to call its parent,
 * which exercises the link in both directions. Process ids show whether a window was kept,
 * replaced or opened afresh, and the closed signal shows what the host was told about an ending.
 * Processes start and stop in their own time, so the tests wait on conditions with a long limit.
 */
#include "host/panel_host.h"
#include "host/share_host.h"
#include "pet/cloud/cloud.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/clock.h"
#include "toolkit/prefs_store.h"
#include "toolkit/secret_vault.h"

#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "tests/support/scoped_env.h"
#include "toolkit/method_channel.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <signal.h>

namespace pemmo {
namespace {

constexpr int processTimeoutMs = test::patientMs;

// A panel host whose panels are the test's small engine program.
class PanelHostTest : public testing::Test {
protected:
    // Needs an open panel, since the messenger is dereferenced without a check. A timeout fails
    // the test but still returns an error reply, so the comparison in the caller fails too instead
    // of crashing.
    MethodReply callPanel(const std::string& method, const Value& arguments = {})
    {
        std::optional<MethodReply> reply;
        MethodChannel(std::string("test/child"), *panels.messenger())
            .invokeMethod(method, arguments, [&](const MethodReply& r) { reply = r; });
        EXPECT_TRUE(test::waitUntil([&] { return reply.has_value(); }, processTimeoutMs)) << method;
        return reply.value_or(MethodReply::error("timeout"));
    }

    // Signal 0 delivers nothing and only asks whether the process can be signalled. A process that
    // has ended but has not been reaped by its parent still counts as present, so this turns true
    // only after the host has collected it.
    bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0; }

    // Declared before the host that writes to it, so it outlives the host's callback.
    std::vector<PanelMessage> toDesk;
    PanelHost panels { [this](const PanelMessage& message) { toDesk.push_back(message); }, QStringLiteral(PEMMO_ENGINE_CHILD) };
    QSignalSpy closed { &panels, &PanelHost::closed };
};

TEST_F(PanelHostTest, TheSameScreenRaisesItsPanelAndAnotherReplacesIt)
{
    panels.open(PanelScreen::hunt, 3);
    // The screen and its number reach the child as text arguments, which is why 3 comes back as a
    // string.
    EXPECT_EQ(callPanel("arguments"), MethodReply::success(ValueList { "hunt", "3" }));
    const qint64 hunt = panels.processId();

    panels.open(PanelScreen::hunt, 3);
    EXPECT_EQ(panels.processId(), hunt);
    // An unchanged id alone would not show that the engine still works; the echo does.
    EXPECT_EQ(callPanel("echo", 1), MethodReply::success(1));

    panels.open(PanelScreen::room, 12);
    EXPECT_EQ(panels.openScreen(), PanelScreen::room);
    EXPECT_NE(panels.processId(), hunt);
    EXPECT_EQ(callPanel("arguments"), MethodReply::success(ValueList { "room", "12" }));
    EXPECT_TRUE(test::waitUntil([&] { return processGone(hunt); }, processTimeoutMs));
    // The old panel's end is not the new one's.
    test::spinEvents(50);
    // The replaced process is gone by now, yet its end must not be reported as closed: a listener
    // would take the new room panel for the one that ended.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(panels.openScreen(), PanelScreen::room);
}

TEST_F(PanelHostTest, AClosedPanelIsForgottenAndOpensAfreshWithANewEngine)
{
    panels.open(PanelScreen::room, 0);
    ASSERT_EQ(callPanel("echo", 1), MethodReply::success(1));
    const qint64 first = panels.processId();
    panels.close();
    // The host forgets the panel as soon as close() returns, before the process has ended, which
    // is waited for separately.
    EXPECT_EQ(panels.openScreen(), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return processGone(first); }, processTimeoutMs));

    panels.open(PanelScreen::room, 0);
    // The reply proves that the new engine is up and serving before it is sent a signal below.
    ASSERT_EQ(callPanel("echo", 2), MethodReply::success(2));
    const qint64 second = panels.processId();
    EXPECT_NE(second, first);
    // The user closes the window: the process ends and the host hears of it.
    ASSERT_EQ(::kill(static_cast<pid_t>(second), SIGTERM), 0);
    ASSERT_TRUE(test::waitUntil([&] { return closed.count() == 1; }, processTimeoutMs));
    EXPECT_EQ(panels.openScreen(), std::nullopt);
}

TEST_F(PanelHostTest, WhatThePanelSaysReachesTheDeskAndIsAnsweredNull)
{
    panels.open(PanelScreen::room, 0);
    // Has the child call its parent on the panel channel. Null arguments are left out of the
    // message altogether, which is a different case from sending an empty map.
    const auto panelCall = [this](const char* method, const Value& args) {
        ValueMap call { { "channel", hostChannel::panel }, { "method", method } };
        if (!args.isNull())
            call.set("args", args);
        return callPanel("callParent", call);
    };
    EXPECT_EQ(panelCall("outfit", ValueMap { { "outfit", "crown" } }), MethodReply::success({}));
    EXPECT_EQ(panelCall("huntFind", Value()), MethodReply::success({}));
    ASSERT_TRUE(test::waitUntil([&] { return toDesk.size() == 2; }));
    EXPECT_EQ(toDesk[0], (PanelMessage { "outfit", ValueMap { { "outfit", "crown" } } }));
    // A message sent without arguments reaches the desk with an empty map, so its receiver can
    // look up keys without testing for null.
    EXPECT_EQ(toDesk[1], (PanelMessage { "huntFind", ValueMap {} }));
    // A panel has no native channel of its own.
    EXPECT_EQ(callPanel("callParent", ValueMap { { "channel", hostChannel::native }, { "method", "temperRead" } }).kind,
        MethodReply::Kind::notImplemented);
}

// The user closes a panel or the share window while its engine waits on an exchange that
// may never finish: the window goes, the host hears of it at once, and the window asked
// for again opens in a new engine rather than in the ending one, which ends by itself.
TEST(ChildWindows, AWindowAskedForWhileItsEngineEndsOpensInANewOne)
{
    const QString program = QStringLiteral(PEMMO_ENGINE_CHILD);
    const QTemporaryDir clips;
    PanelHost panels([](const PanelMessage&) { }, program);
    ShareHost share(program, clips.path());
    int panelsClosed = 0;
    int sharesClosed = 0;
    QObject::connect(&panels, &PanelHost::closed, [&] { ++panelsClosed; });
    QObject::connect(&share, &ShareHost::closed, [&] { ++sharesClosed; });
    // Puts both hosts behind the same functions so one loop covers them. The counter is held by
    // reference, so the loop sees the signals that arrive after the table is built.
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<qint64()> processId;
        const int& closed;
    } windows[] = {
        { "a panel", [&] { panels.open(PanelScreen::room, 0); }, [&] { return panels.processId(); }, panelsClosed },
        { "the share window", [&] { share.open(); }, [&] { return share.processId(); }, sharesClosed },
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(window.name);
        // The child inherits this variable when it starts. It sits in an optional so that it can
        // be taken away before the second child is started, which then runs without it.
        std::optional<test::ScopedEnv> endHeld(std::in_place, "PEMMO_TEST_END_HELD", "1");
        window.open();
        const qint64 ending = window.processId();
        ASSERT_NE(ending, 0);
        // The test sends no signal and makes no call to close; the news has to come from the
        // child's side.
        ASSERT_TRUE(test::waitUntil([&] { return window.closed == 1; }, processTimeoutMs)) << "the host never heard";
        // The host lets go of the id once the window is closed, even if the process is still
        // there.
        EXPECT_EQ(window.processId(), 0);
        endHeld.reset();

        window.open();
        EXPECT_NE(window.processId(), 0);
        // Compared with the first id to show that the request was not handed to the engine that is
        // ending.
        EXPECT_NE(window.processId(), ending);
        // Nothing here kills the first process, so this passes only if it ends without help from
        // the test.
        EXPECT_TRUE(test::waitUntil([&] { return ::kill(static_cast<pid_t>(ending), 0) != 0; }, processTimeoutMs));
    }
}

// Both windows reach the cloud with the sign-in of the desk's cloud, which they ask for on
// "pet/cloud": here a cloud without a server, whose own failure comes back to them.
TEST(ChildWindows, BothWindowsAskTheDesksCloudForItsSignIn)
{
    Result<std::unique_ptr<PrefsStore>> prefs = PrefsStore::open(PrefsStore::memoryPath);
    ASSERT_TRUE(prefs);
    const QTemporaryDir folder;
    const std::unique_ptr<SecretVault> vault = SecretVault::inFiles(folder.path());
    Cloud desk(**prefs, *vault, SystemClock::instance(), CloudEndpoints {}, CloudHooks {});
    Cloud::setInstance(&desk);
    // Declared after the cloud, so it runs before the cloud is destroyed and the global pointer is
    // not left dangling. The two hosts come later still and are gone by then.
    const auto uninstall = qScopeGuard([] { Cloud::setInstance(nullptr); });
    const QString program = QStringLiteral(PEMMO_ENGINE_CHILD);
    PanelHost panels([](const PanelMessage&) { }, program);
    ShareHost share(program, folder.path());
    panels.open(PanelScreen::hunt, 0);
    share.open();
    // Each child asks over its own messenger, so an answer to one does not stand in for the other.
    for (BinaryMessenger* window : { panels.messenger(), share.messenger() }) {
        ASSERT_NE(window, nullptr);
        std::optional<MethodReply> reply;
        MethodChannel(std::string("test/child"), *window)
            .invokeMethod("callParent", ValueMap { { "channel", hostChannel::cloud }, { "method", cloudCall::idToken } },
                [&](const MethodReply& r) { reply = r; });
        ASSERT_TRUE(test::waitUntil([&] { return reply.has_value(); }, processTimeoutMs));
        // Both the code and the text of the failure have to cross the process boundary unchanged,
        // which shows that the desk's cloud gave the answer and not the link.
        EXPECT_EQ(*reply, MethodReply::error("noCloud", "no cloud server is set"));
    }
}

}
}
