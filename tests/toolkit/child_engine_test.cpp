/*
 * Runs a real helper program as a child process and checks calls in both directions, closing, and
 * what happens when either side disappears. Most tests build a Child, start its engine and
 * exchange messages over one channel, with waitUntil letting events arrive while the test waits.
 * The last test leaves ChildEngine out and plays the parent itself with a plain local server.
 */
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "toolkit/child_engine.h"
#include "toolkit/method_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include <signal.h>

namespace pemmo {
namespace {

using test::waitUntil;

constexpr int processTimeoutMs = test::patientMs;

// The order of the members matters: the spy and the channel are both built from the engine, so it
// has to be constructed first and destroyed last. The spy also exists before start() can be
// called, so no finished signal is missed.
struct Child {
    ChildEngine engine;
    QSignalSpy finished { &engine, &ChildEngine::finished };
    MethodChannel channel { "test/child", engine.messenger() };

    explicit Child(std::vector<std::string> arguments = {}, QString program = QStringLiteral(PEMMO_ENGINE_CHILD))
        : engine(EntryPoint::panelMain, std::move(arguments), std::move(program))
    {
    }

    // Makes an asynchronous call look synchronous by waiting until the reply callback has filled
    // got. On a timeout the test is marked as failed and the caller receives an error reply with
    // the code "timeout", so it never reads an empty optional.
    MethodReply call(const std::string& method, const Value& arguments = {})
    {
        std::optional<MethodReply> got;
        channel.invokeMethod(method, arguments, [&](const MethodReply& reply) { got = reply; });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, processTimeoutMs)) << method;
        return got.value_or(MethodReply::error("timeout"));
    }
};

TEST(ChildEngine, ParentAndChildCallEachOther)
{
    Child child({ "room", "3", "Grüße mit Leerzeichen" });
    // The handler is set before the child starts, so it is ready for askParent below. It wraps
    // what it receives, which turns 9 into {"pong": 9}.
    const MethodChannel parent("test/parent", child.engine.messenger());
    parent.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
        responder.success(ValueMap { { "pong", call.arguments } });
    });
    ASSERT_TRUE(child.engine.start());

    // Calls made before the child connects wait for it.
    EXPECT_EQ(child.call("echo", ValueList { 1, "two", 3.5 }), MethodReply::success(ValueList { 1, "two", 3.5 }));
    EXPECT_TRUE(child.engine.isConnected());
    EXPECT_EQ(child.call("arguments"), MethodReply::success(ValueList { "room", "3", "Grüße mit Leerzeichen" }));
    // This process has to answer the child's call while it is still waiting for its own reply.
    EXPECT_EQ(child.call("askParent", 9), MethodReply::success(ValueMap { { "pong", 9 } }));
    EXPECT_EQ(child.call("nothing").kind, MethodReply::Kind::notImplemented);

    child.engine.raise();
    EXPECT_EQ(child.call("echo", 1), MethodReply::success(1));
    child.engine.close();
    ASSERT_TRUE(waitUntil([&] { return child.finished.count() == 1; }, processTimeoutMs));
    EXPECT_FALSE(child.engine.isRunning());
}

TEST(ChildEngine, ParentSeesTheChildDie)
{
    Child child;
    ASSERT_TRUE(child.engine.start());
    ASSERT_EQ(child.call("echo", 1), MethodReply::success(1));

    std::optional<MethodReply> pending;
    child.channel.invokeMethod("hold", {}, [&](const MethodReply& reply) { pending = reply; });
    // A process id of 0 would make kill() signal the test's own process group, so the id must be
    // positive before it is used.
    ASSERT_GT(child.engine.processId(), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(child.engine.processId()), SIGKILL), 0);

    ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }, processTimeoutMs));
    EXPECT_EQ(pending->code, "disconnected");
    ASSERT_TRUE(waitUntil([&] { return child.finished.count() == 1; }, processTimeoutMs));
    EXPECT_EQ(child.call("echo", 1).code, "disconnected");
    // Gives a repeated finished signal the chance to arrive before the count is checked again.
    test::spinEvents();
    EXPECT_EQ(child.finished.count(), 1);
}

TEST(ChildEngine, CloseEndsAChildThatIgnoresIt)
{
    Child child({ "refuse-close" });
    ASSERT_TRUE(child.engine.start());
    // A completed echo proves that the child is up, so close() meets a running program and not one
    // still starting.
    ASSERT_EQ(child.call("echo", 1), MethodReply::success(1));
    child.engine.close(200);
    ASSERT_TRUE(waitUntil([&] { return child.finished.count() == 1; }, processTimeoutMs));
    EXPECT_FALSE(child.engine.isRunning());
}

TEST(ChildEngine, AProgramThatCannotStartFinishesAndFailsCalls)
{
    Child child({}, QStringLiteral(PEMMO_BINARY_DIR "/no-such-program"));
    std::optional<MethodReply> pending;
    child.channel.invokeMethod("echo", 1, [&](const MethodReply& reply) { pending = reply; });
    // start() is expected to return true even for a missing program; the failure shows up
    // afterwards, through finished and the queued call's reply.
    ASSERT_TRUE(child.engine.start());
    ASSERT_TRUE(waitUntil([&] { return child.finished.count() == 1; }, processTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }));
    EXPECT_EQ(pending->code, "disconnected");
}

TEST(ChildEngine, TheChildEndsWhenItsParentGoesAway)
{
    QLocalServer server;
    // The random part keeps test runs at the same time from listening on the same name.
    ASSERT_TRUE(server.listen(QStringLiteral("pemmo-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128))));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(engineServerVariable), server.fullServerName());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PEMMO_ENGINE_CHILD), { QStringLiteral("--engine"), QStringLiteral("panelMain") });

    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, processTimeoutMs));
    QLocalSocket* const socket = server.nextPendingConnection();
    socket->disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, processTimeoutMs));
    // A crash or a kill would be reported as CrashExit, so this shows that the child left by
    // itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

}
}
