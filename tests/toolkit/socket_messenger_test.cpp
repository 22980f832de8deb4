/*
 * Runs two SocketMessengers joined by a real socket pair in one process and talks through
 * MethodChannels of the same name on either end. Calls, replies and control commands travel as
 * frames and arrive only while the event loop runs, so the tests wait with waitUntil before they
 * look at a result. The later tests break the connection, by closing one end or by writing bad
 * bytes from a bare socket, and check that waiting callers are still answered.
 */
#include "tests/toolkit/engine_test_support.h"
#include "toolkit/method_channel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::waitUntil;

// Turns the callback style into a plain return value by running the event loop until the reply
// comes. If none does, the test is marked failed and the caller gets an error coded "timeout",
// which differs from the replies expected here.
MethodReply callAndWait(const MethodChannel& channel, const std::string& method, const Value& arguments = {})
{
    std::optional<MethodReply> got;
    channel.invokeMethod(method, arguments, [&](const MethodReply& reply) { got = reply; });
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); })) << method;
    return got.value_or(MethodReply::error("timeout"));
}

// Gives one method name to each kind of reply: echo succeeds, fail returns an error with details,
// and other names are not implemented.
void answerTestCalls(const MethodChannel& channel)
{
    channel.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == "echo")
            responder.success(call.arguments);
        else if (call.method == "fail")
            responder.error("bad", "it failed", 7);
        else
            responder.notImplemented();
    });
}

TEST(SocketMessenger, CallsBothWaysWithEveryReplyKind)
{
    test::MessengerLink link;
    ASSERT_TRUE(link.open());
    const MethodChannel serverSide("test/x", link.server);
    const MethodChannel clientSide("test/x", link.client);
    answerTestCalls(serverSide);
    answerTestCalls(clientSide);

    // Nested maps and lists, text beyond ASCII and raw floats must survive the trip. 0.5 and -1.0
    // are exact in binary, so comparing for equality is sound.
    const Value arguments = ValueMap { { "sites", ValueList { "a.example", "ü" } }, { "pcm", Float32s { 0.5f, -1.0f } } };
    struct Case {
        std::string method;
        MethodReply expected;
    };
    const Case cases[] = {
        { "echo", MethodReply::success(arguments) },
        { "fail", MethodReply::error("bad", "it failed", 7) },
        { "other", MethodReply::notImplemented() },
    };
    for (const MethodChannel* caller : { &clientSide, &serverSide }) {
        for (const Case& c : cases)
            EXPECT_EQ(callAndWait(*caller, c.method, arguments), c.expected) << c.method;
    }
    // The server has no handler on this channel, yet the caller must get a reply and not wait for
    // ever.
    const MethodChannel unhandled("test/nobody", link.client);
    EXPECT_EQ(callAndWait(unhandled, "echo").kind, MethodReply::Kind::notImplemented);
}

TEST(SocketMessenger, DeliversLaterAndKeepsCallsMadeBeforeTheSocket)
{
    test::SocketLink sockets;
    ASSERT_TRUE(sockets.open());
    SocketMessenger server;
    SocketMessenger client;
    const MethodChannel serverSide("test/x", server);
    answerTestCalls(serverSide);

    // The client calls while it has no socket yet; the call goes out once it has one.
    const MethodChannel clientSide("test/x", client);
    std::optional<MethodReply> got;
    clientSide.invokeMethod("echo", 42, [&](const MethodReply& reply) { got = reply; });
    server.attach(sockets.accepted);
    client.attach(sockets.client.release());
    // Attaching must not run the callback from within: the reply comes only once the event loop
    // turns, in the wait below.
    EXPECT_FALSE(got.has_value());
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, MethodReply::success(42));
}

TEST(SocketMessenger, ControlCommandsArriveAsSignals)
{
    test::MessengerLink link;
    ASSERT_TRUE(link.open());
    QSignalSpy spy(&link.client, &SocketMessenger::controlReceived);
    link.server.sendControl(QStringLiteral("raise"));
    link.server.sendControl(QStringLiteral("close"));
    ASSERT_TRUE(waitUntil([&] { return spy.count() == 2; }));
    // The spy keeps arrival order, so this also checks that commands are not reordered.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("raise"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("close"));
}

TEST(SocketMessenger, AGonePeerFailsPendingAndLaterCalls)
{
    test::MessengerLink link;
    ASSERT_TRUE(link.open());
    std::optional<MethodResponder> held;
    const MethodChannel serverSide("test/x", link.server);
    // The handler keeps the responder and does not answer, which leaves the client's call open
    // when the server closes.
    serverSide.setMethodCallHandler([&](const MethodCall&, const MethodResponder& responder) { held = responder; });
    QSignalSpy gone(&link.client, &SocketMessenger::disconnected);

    const MethodChannel clientSide("test/x", link.client);
    std::optional<MethodReply> pending;
    clientSide.invokeMethod("hold", {}, [&](const MethodReply& reply) { pending = reply; });
    // Closing before the call has arrived would test an unsent or unread call, not one the server
    // already holds.
    ASSERT_TRUE(waitUntil([&] { return held.has_value(); }));
    link.server.close();

    ASSERT_TRUE(waitUntil([&] { return pending.has_value(); }));
    EXPECT_EQ(pending->kind, MethodReply::Kind::error);
    EXPECT_EQ(pending->code, "disconnected");
    ASSERT_TRUE(waitUntil([&] { return gone.count() == 1; }));
    EXPECT_TRUE(link.client.isGone());
    // A call made after the loss must also be answered, with the code "disconnected" and not the
    // helper's "timeout".
    EXPECT_EQ(callAndWait(clientSide, "echo").code, "disconnected");
    // Answering on a closed link goes nowhere and harms nothing.
    held->success(1);
    // Gives a second disconnected signal the chance to arrive before the count is checked again.
    test::spinEvents();
    EXPECT_EQ(gone.count(), 1);
}

TEST(SocketMessenger, AMalformedFrameClosesTheConnection)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const auto le32 = [](std::uint32_t value) {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
        return out;
    };
    // In the last case the length 10 is one kind byte, two 4-byte fields and the single byte "a",
    // while the channel name claims 200 bytes.
    const Case cases[] = {
        { "unknown kind", le32(9) + QByteArray(1, '\x05') + le32(0) + le32(0) },
        { "absurd length", le32(0xfffffff0u) + QByteArray(16, 'x') },
        { "channel past the frame", le32(10) + QByteArray(1, '\0') + le32(1) + le32(200) + "a" },
    };
    for (const Case& c : cases) {
        test::SocketLink sockets;
        ASSERT_TRUE(sockets.open());
        SocketMessenger server;
        server.attach(sockets.accepted);
        // The raw end writes bytes directly, with no messenger to frame them, and stays open
        // itself, so a hang-up seen here comes from the server.
        StreamSocket& raw = *sockets.client;

        // The server waits on a call the raw peer never answers.
        const MethodChannel serverSide("test/x", server);
        std::optional<MethodReply> pending;
        serverSide.invokeMethod("hold", {}, [&](const MethodReply& reply) { pending = reply; });

        const test::LogCapture log;
        raw.write(c.bytes);
        raw.flush();
        ASSERT_TRUE(waitUntil([&] { return pending.has_value(); })) << c.what;
        EXPECT_EQ(pending->code, "disconnected") << c.what;
        // Exactly one line is logged for each bad frame, however many calls fail with it.
        EXPECT_EQ(log.countStartingWith("Engine: "), 1u) << c.what;
        EXPECT_TRUE(waitUntil([&] { return !raw.isConnected(); })) << c.what;
    }
}

}
}
