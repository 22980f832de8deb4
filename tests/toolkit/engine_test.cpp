/*
 * Starts engines in three ways and checks what each start gives back. Engine itself runs an entry
 * point over a linked pair of messengers, InProcessEngine runs one in this process and shows its
 * widget to the host, and runEngineFromCommandLine turns program arguments into an exit code. The
 * in-process tests need the event loop, since the host's call is answered through it.
 */
#include "tests/support/event_loop.h"
#include "toolkit/child_engine.h"
#include "toolkit/engine.h"
#include "toolkit/engine_process.h"
#include "toolkit/in_process_engine.h"
#include "toolkit/method_channel.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(EntryPoint, NamesRoundTripAndUnknownNamesAreRefused)
{
    for (const EntryPoint entryPoint : { EntryPoint::main, EntryPoint::panelMain, EntryPoint::gifMain })
        EXPECT_EQ(entryPointNamed(entryPointName(entryPoint)), entryPoint);
    EXPECT_EQ(entryPointName(EntryPoint::panelMain), "panelMain");
    // Names match exactly: another case, a shortened name or a trailing space is refused.
    for (const char* name : { "", "Main", "panel", "panelMain " })
        EXPECT_FALSE(entryPointNamed(name).has_value()) << name;
}

TEST(Engine, RunFailsWithoutAnEntryPointOrAView)
{
    LinkedMessengers link;
    EntryPoints entryPoints;
    // gifMain is registered but gives a null widget, while panelMain is left out, so the two runs
    // below fail for different reasons and with different codes.
    entryPoints.set(EntryPoint::gifMain, [](Engine&) { return std::unique_ptr<QWidget>(); });

    Engine missing(EntryPoint::panelMain, {}, link.engine());
    const Result<std::unique_ptr<QWidget>> noEntry = missing.run(entryPoints);
    ASSERT_FALSE(noEntry.isOk());
    EXPECT_EQ(noEntry.failure().code, "no entry point");

    Engine empty(EntryPoint::gifMain, {}, link.engine());
    const Result<std::unique_ptr<QWidget>> noView = empty.run(entryPoints);
    ASSERT_FALSE(noView.isOk());
    EXPECT_EQ(noView.failure().code, "no view");
}

TEST(InProcessEngine, RunsTheEntryPointAndAnswersTheHost)
{
    std::vector<std::string> seenArguments;
    EntryPoints entryPoints;
    entryPoints.set(EntryPoint::main, [&](Engine& engine) {
        seenArguments = engine.arguments();
        // The channel object is gone once the entry point returns, yet the host's call below is
        // answered, so the handler must live on with the messenger.
        const MethodChannel channel("pet/desk", engine.messenger());
        channel.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
            responder.success(call.arguments);
        });
        return std::make_unique<QWidget>();
    });

    InProcessEngine engine(EntryPoint::main, { "room", "3" });
    const Result<QWidget*> view = engine.start(entryPoints);
    ASSERT_TRUE(view.isOk());
    EXPECT_EQ(engine.rootView(), view.value());
    EXPECT_EQ(seenArguments, (std::vector<std::string> { "room", "3" }));
    // An engine starts once; a second start fails even with the same entry points.
    EXPECT_FALSE(engine.start(entryPoints).isOk());

    const MethodChannel host("pet/desk", engine.hostMessenger());
    std::optional<MethodReply> got;
    host.invokeMethod("hello", 5, [&](const MethodReply& reply) { got = reply; });
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, MethodReply::success(5));
}

TEST(InProcessEngine, AnEmbeddedViewMayGoWithItsParentFirst)
{
    EntryPoints entryPoints;
    entryPoints.set(EntryPoint::main, [](Engine&) { return std::make_unique<QWidget>(); });
    InProcessEngine engine(EntryPoint::main);
    const Result<QWidget*> view = engine.start(entryPoints);
    ASSERT_TRUE(view.isOk());
    {
        QWidget window;
        // The window now owns the view and deletes it at the end of this block, while the engine
        // is still alive. The engine has to notice, or rootView would dangle.
        view.value()->setParent(&window);
    }
    EXPECT_EQ(engine.rootView(), nullptr);
}

TEST(EngineProcess, OnlyAnEngineCommandLineRunsAnEngine)
{
    const EntryPoints entryPoints;
    // An empty optional means that no engine was asked for, unlike the exit codes below.
    EXPECT_FALSE(runEngineFromCommandLine({ "pemmo" }, entryPoints).has_value());
    // The switch counts only directly after the program's name.
    EXPECT_FALSE(runEngineFromCommandLine({ "pemmo", "--verbose", "--engine", "panelMain" }, entryPoints).has_value());

    // These fail before reaching for a parent.
    EXPECT_EQ(runEngineFromCommandLine({ "pemmo", "--engine" }, entryPoints), 2);
    EXPECT_EQ(runEngineFromCommandLine({ "pemmo", "--engine", "nosuch" }, entryPoints), 2);
    // A child started by hand, without a parent to call back.
    qunsetenv(engineServerVariable);
    EXPECT_EQ(runEngineFromCommandLine({ "pemmo", "--engine", "panelMain" }, entryPoints), 3);
}

}
}
