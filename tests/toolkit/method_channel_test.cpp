/*
 * Checks method calls sent from one channel to another of the same name over a pair of linked
 * messengers. A call reaches the other side's handler through the event loop, and its reply
 * returns the same way, so the tests run events until a callback has stored the reply. They cover
 * the three kinds of reply, a channel with no handler, and answers that come late or not at all.
 */
#include "tests/support/event_loop.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// The order of the members matters: both channels are built on the link's ends, so the link must
// be constructed before them and destroyed after them.
struct ChannelPair {
    LinkedMessengers link;
    MethodChannel hostSide { "pet/desk", link.host() };
    MethodChannel engineSide { "pet/desk", link.engine() };
};

TEST(MethodChannel, RepliesSuccessErrorAndNotImplemented)
{
    ChannelPair pair;
    pair.hostSide.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == "echo")
            responder.success(call.arguments);
        else if (call.method == "fail")
            responder.error("bad", "it failed", 7);
        else
            responder.notImplemented();
    });

    struct Case {
        std::string method;
        MethodReply expected;
    };
    const Case cases[] = {
        { "echo", MethodReply::success(ValueMap { { "level", 0.5 } }) },
        { "fail", MethodReply::error("bad", "it failed", 7) },
        { "other", MethodReply::notImplemented() },
    };
    for (const Case& c : cases) {
        std::optional<MethodReply> got;
        pair.engineSide.invokeMethod(c.method, ValueMap { { "level", 0.5 } }, [&](const MethodReply& r) { got = r; });
        // A fatal check, since the next line reads the optional, which is empty if no reply came.
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); })) << c.method;
        EXPECT_EQ(*got, c.expected) << c.method;
    }
}

TEST(MethodChannel, NoHandlerMeansNotImplemented)
{
    ChannelPair pair;
    std::optional<MethodReply> got;
    pair.engineSide.invokeMethod("anything", {}, [&](const MethodReply& r) { got = r; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->kind, MethodReply::Kind::notImplemented);
}

TEST(MethodChannel, DeliversLaterNeverInsideTheCaller)
{
    ChannelPair pair;
    bool handled = false;
    pair.hostSide.setMethodCallHandler([&](const MethodCall&, const MethodResponder& responder) {
        handled = true;
        responder.success(1);
    });
    bool replied = false;
    pair.engineSide.invokeMethod("x", {}, [&](const MethodReply&) { replied = true; });
    // No events have run since the call, so a flag set by now would mean that invokeMethod had
    // entered the handler or the callback itself.
    EXPECT_FALSE(handled);
    EXPECT_FALSE(replied);
    ASSERT_TRUE(test::waitUntil([&] { return replied; }));
}

TEST(MethodChannel, LateAndDroppedReplies)
{
    ChannelPair pair;
    std::optional<MethodResponder> kept;
    // Copying the responder keeps the call open after the handler returns, which is why no reply
    // has come after events are spun. For "drop" no copy is kept, so the caller gets an error with
    // the code "unanswered" instead of waiting for ever.
    pair.hostSide.setMethodCallHandler([&](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == "late")
            kept = responder;
        // "drop" lets the responder go unanswered.
    });

    std::optional<MethodReply> late;
    pair.engineSide.invokeMethod("late", {}, [&](const MethodReply& r) { late = r; });
    ASSERT_TRUE(test::waitUntil([&] { return kept.has_value(); }));
    test::spinEvents();
    EXPECT_FALSE(late);
    kept->success("done");
    kept->success("twice"); // ignored
    ASSERT_TRUE(test::waitUntil([&] { return late.has_value(); }));
    EXPECT_EQ(late->value, Value("done"));

    std::optional<MethodReply> dropped;
    pair.engineSide.invokeMethod("drop", {}, [&](const MethodReply& r) { dropped = r; });
    ASSERT_TRUE(test::waitUntil([&] { return dropped.has_value(); }));
    EXPECT_EQ(dropped->kind, MethodReply::Kind::error);
    EXPECT_EQ(dropped->code, "unanswered");
}

TEST(MethodChannel, RepliesArriveInsideANestedEventLoop)
{
    ChannelPair pair;
    pair.hostSide.setMethodCallHandler(
        [](const MethodCall&, const MethodResponder& responder) { responder.success(true); });
    bool replied = false;
    QEventLoop nested;
    // The timer fires only once the nested loop runs, so the call, its handling and its reply all
    // have to be delivered by that inner loop.
    QTimer::singleShot(0, [&] {
        pair.engineSide.invokeMethod("x", {}, [&](const MethodReply&) {
            replied = true;
            nested.quit();
        });
    });
    // Ends the loop if no reply comes, so that the test fails rather than hangs.
    QTimer::singleShot(5000, &nested, &QEventLoop::quit);
    nested.exec();
    EXPECT_TRUE(replied);
}

}
}
