/*
 * Exercises the static NativeBridge against a fake host that answers the native, panel and
 * clipboard channels, or leaves them without a handler. The bridge is shared by the whole process:
 * building a FakeHost installs it and destroying one resets it, so one host should be alive at a
 * time. Queries must call back with a usable default whatever goes wrong, while panel and
 * clipboard calls report whether the host took them. Habits are the exception, since they are read
 * from EnginePrefs and need no host.
 */
#include "pet/host_link/native_bridge.h"

#include "pet/host_link/widget_bridge.h"
#include "tests/support/event_loop.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"
#include "toolkit/prefs_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace pemmo {
namespace {

// A host that answers "pet/native" with a reply chosen per method and records the calls.
class FakeHost {
public:
    // Creates the host's channels without setting a handler on them. A test that calls none of the
    // answer methods therefore sees a host that is connected but handles nothing.
    FakeHost()
        : m_native(hostChannel::native, m_link.host())
        , m_panel(hostChannel::panel, m_link.host())
        , m_clipboard(hostChannel::clipboard, m_link.host())
    {
        NativeBridge::install(m_link.engine());
    }
    // The body of a destructor runs before the members go, so the bridge lets go of the engine's
    // messenger while the link still exists.
    ~FakeHost() { NativeBridge::reset(); }

    // Each call sets a new handler with its own map, so earlier replies are dropped, not merged.
    // The recorded calls are kept and go on growing.
    void answerNative(std::map<std::string, MethodReply> replies)
    {
        m_native.setMethodCallHandler(
            [this, replies = std::move(replies)](const MethodCall& call, const MethodResponder& responder) {
                calls.push_back(call);
                const auto it = replies.find(call.method);
                // Unlisted methods are refused, unlike in the desk channel's fake, which answers
                // them with null. Passing an empty map thus gives a host that records calls and
                // fails every one.
                responder.reply(it == replies.end() ? MethodReply::notImplemented() : it->second);
            });
    }

    void answerPanel(MethodReply reply) { answer(m_panel, std::move(reply)); }
    void answerClipboard(MethodReply reply) { answer(m_clipboard, std::move(reply)); }

    std::vector<MethodCall> calls;

private:
    // Gives the same reply to any method on the channel. The reply is captured by value because
    // the handler outlives this call.
    void answer(const MethodChannel& channel, MethodReply reply)
    {
        channel.setMethodCallHandler([this, reply](const MethodCall& call, const MethodResponder& responder) {
            calls.push_back(call);
            responder.reply(reply);
        });
    }

    // Declared before the channels because their initialisers use its messengers, and destroyed
    // after them.
    LinkedMessengers m_link;
    MethodChannel m_native;
    MethodChannel m_panel;
    MethodChannel m_clipboard;
};

// Every answer of the bridge for one reply of the host, in one comparable record.
struct Readings {
    bool quietMode = false;
    bool diagnostics = false;
    std::string appVersion;
    bool inCall = false;
    MusicState musicState;
    bool isMusicAccessGranted = false;
    std::optional<BatteryReading> battery;
    std::optional<double> idleSeconds;
    std::int64_t nextMeeting = 0;

    // The comparison covers every field, so a new one is included by itself. It still has to be
    // filled in readAll and given in the expected records, because a field left out there silently
    // keeps its initial value.
    bool operator==(const Readings&) const = default;
};

// Asks one question at a time and waits for its answer before the next, so the answers cannot be
// mixed up and the host sees the calls in a fixed order.
Readings readAll()
{
    Readings r;
    r.quietMode = test::awaitReply<bool>([](auto done) { NativeBridge::quietMode(done); });
    r.diagnostics = test::awaitReply<bool>([](auto done) { NativeBridge::diagnostics(done); });
    r.appVersion = test::awaitReply<std::string>([](auto done) { NativeBridge::appVersion(done); });
    r.inCall = test::awaitReply<bool>([](auto done) { NativeBridge::inCall(done); });
    r.musicState = test::awaitReply<MusicState>([](auto done) { NativeBridge::musicState(done); });
    r.isMusicAccessGranted = test::awaitReply<bool>([](auto done) { NativeBridge::isMusicAccessGranted(done); });
    r.battery = test::awaitReply<std::optional<BatteryReading>>([](auto done) { NativeBridge::battery(done); });
    r.idleSeconds = test::awaitReply<std::optional<double>>([](auto done) { NativeBridge::idleSeconds(done); });
    r.nextMeeting = test::awaitReply<std::int64_t>([](auto done) { NativeBridge::nextMeeting(done); });
    return r;
}

// The values follow the order of the fields in Readings. Diagnostics is the one switch whose
// default is true, so a failed answer leaves it on.
const Readings defaults { false, true, "", false, MusicState::notPlaying(), false, std::nullopt, std::nullopt, 0 };

// Builds the replies from the bridge's own list of answered methods. A query absent from that list
// would get notImplemented instead of the reply under test, and since that gives the default too,
// the gap would not show.
std::map<std::string, MethodReply> everyMethodAnswers(const MethodReply& reply)
{
    std::map<std::string, MethodReply> replies;
    for (const std::string_view method : nativeCall::answered)
        replies.emplace(std::string(method), reply);
    return replies;
}

TEST(NativeBridge, AnswersItsDefaultsOnEveryKindOfFailure)
{
    struct Case {
        const char* name;
        std::optional<MethodReply> reply; // nothing: no handler at all
    };
    // The list in the last case is neither a boolean, text, a number nor a map, so one reply is
    // wrong for all the queries.
    const Case cases[] = {
        { "no handler", std::nullopt },
        { "not implemented", MethodReply::notImplemented() },
        { "error", MethodReply::error("boom", "it broke") },
        { "null", MethodReply::success({}) },
        { "wrong kind", MethodReply::success(ValueList { 1, 2 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case installs the bridge anew, so no handler is left over from the
        // case before.
        FakeHost host;
        if (c.reply)
            host.answerNative(everyMethodAnswers(*c.reply));
        EXPECT_EQ(readAll(), defaults);
    }
}

TEST(NativeBridge, AnswersDefaultsWithoutAHost)
{
    // Starts from a bridge with no messenger at all, which differs from a host without a handler.
    // The callbacks must still run, or the waits would have nothing to return.
    NativeBridge::reset();
    EXPECT_EQ(readAll(), defaults);
    EXPECT_FALSE(test::awaitReply<bool>([](auto done) { NativeBridge::huntFind("cloud", "shell", done); }));
}

TEST(NativeBridge, ReadsTheHostsReplies)
{
    FakeHost host;
    host.answerNative({
        { nativeCall::quietMode, MethodReply::success(true) },
        { nativeCall::diagnostics, MethodReply::success(false) },
        { nativeCall::appVersion, MethodReply::success("1.2+34") },
        { nativeCall::inCall, MethodReply::success(true) },
        { nativeCall::musicState, MethodReply::success(ValueMap { { "playing", true }, { "kind", "spoken" } }) },
        { nativeCall::isMusicAccessGranted, MethodReply::success(true) },
        { nativeCall::battery, MethodReply::success(ValueMap { { "level", 1 }, { "charging", true } }) },
        { nativeCall::idleSeconds, MethodReply::success(12) },
        { nativeCall::nextMeeting, MethodReply::success(1700000000000.6) },
    });
    // The battery level 1 and the idle time 12 arrive as whole numbers and are read as doubles.
    // The meeting time is rounded, not cut off: 1700000000000.6 becomes 1700000000001.
    const Readings expected { true, false, "1.2+34", true, { true, AudioKind::spoken, 0 }, true,
        BatteryReading { 1.0, true }, 12.0, 1700000000001 };
    EXPECT_EQ(readAll(), expected);
}

TEST(NativeBridge, ReadsMusicAndBatteryAsTheProtocolSays)
{
    struct MusicCase {
        Value reply;
        MusicState expected;
    };
    // Entries are judged one by one: an unknown kind still counts as playing, a "playing" that is
    // not a boolean reads as false but keeps its kind, and an absent bpm is 0. A null reply gives
    // notPlaying as a whole.
    const MusicCase music[] = {
        { ValueMap { { "playing", true }, { "kind", "music" } }, { true, AudioKind::music, 0 } },
        { ValueMap { { "playing", true }, { "kind", "podcast" } }, { true, AudioKind::unknown, 0 } },
        { ValueMap { { "playing", true }, { "kind", "music" }, { "bpm", 120 } }, { true, AudioKind::music, 120 } },
        { ValueMap { { "playing", "yes" }, { "kind", "none" } }, { false, AudioKind::none, 0 } },
        { ValueMap { { "playing", false } }, { false, AudioKind::unknown, 0 } },
        { Value(), MusicState::notPlaying() },
    };
    for (const MusicCase& c : music) {
        SCOPED_TRACE(c.reply.debugText());
        FakeHost host;
        host.answerNative({ { nativeCall::musicState, MethodReply::success(c.reply) } });
        EXPECT_EQ(test::awaitReply<MusicState>([](auto done) { NativeBridge::musicState(done); }), c.expected);
    }

    struct BatteryCase {
        Value reply;
        std::optional<BatteryReading> expected;
    };
    // The level decides whether there is a reading at all, so text or NaN there loses it. A
    // charging entry that is not a boolean, such as the 1, reads as false and the level is kept.
    const BatteryCase battery[] = {
        { ValueMap { { "level", .5 }, { "charging", false } }, BatteryReading { .5, false } },
        { ValueMap { { "level", "0.5" }, { "charging", true } }, std::nullopt },
        { ValueMap { { "level", std::numeric_limits<double>::quiet_NaN() } }, std::nullopt },
        { ValueMap { { "level", .3 }, { "charging", 1 } }, BatteryReading { .3, false } },
        { Value(), std::nullopt },
    };
    for (const BatteryCase& c : battery) {
        SCOPED_TRACE(c.reply.debugText());
        FakeHost host;
        host.answerNative({ { nativeCall::battery, MethodReply::success(c.reply) } });
        EXPECT_EQ(test::awaitReply<std::optional<BatteryReading>>([](auto done) { NativeBridge::battery(done); }), c.expected);
    }
}

TEST(NativeBridge, NumbersThatAreNotFiniteGiveTheDefault)
{
    FakeHost host;
    // The second value is finite but far beyond the 64-bit range, and converting such a double to
    // an integer is undefined in C++. It has to be caught before the conversion, and gives 0.
    host.answerNative({
        { nativeCall::idleSeconds, MethodReply::success(std::numeric_limits<double>::infinity()) },
        { nativeCall::nextMeeting, MethodReply::success(1e300) },
    });
    EXPECT_EQ(test::awaitReply<std::optional<double>>([](auto done) { NativeBridge::idleSeconds(done); }), std::nullopt);
    EXPECT_EQ(test::awaitReply<std::int64_t>([](auto done) { NativeBridge::nextMeeting(done); }), 0);
}

TEST(NativeBridge, TemperReadAnswersTheMapOrEmpty)
{
    // A temper record is handed on as the map it came in, without being checked against known
    // keys. The pet's id travels in the request, as the recorded arguments show.
    const ValueMap record { { "hurt", .2 } };
    FakeHost host;
    host.answerNative({ { nativeCall::temperRead, MethodReply::success(record) } });
    EXPECT_EQ(test::awaitReply<ValueMap>([](auto done) { NativeBridge::temperRead("cloud", done); }), record);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].arguments, Value(ValueMap { { "petId", "cloud" } }));

    // This replaces the first handler on the same host. A reply that is not a map gives an empty
    // one, so the caller cannot tell a failed read from an empty record.
    host.answerNative({ { nativeCall::temperRead, MethodReply::success("garbage") } });
    EXPECT_EQ(test::awaitReply<ValueMap>([](auto done) { NativeBridge::temperRead("cloud", done); }), ValueMap {});
}

TEST(NativeBridge, SendsFireAndForgetMessagesAndSwallowsTheirFailures)
{
    FakeHost host;
    // The host refuses every message, which shows that one failure does not stop the sends that
    // follow.
    host.answerNative({});
    NativeBridge::stat(usageEvent::roomFed, { { usageParam::snack, "berry" } });
    // Without parameters the message still carries a "params" entry, an empty map, so the host
    // finds the same shape either way.
    NativeBridge::stat(usageEvent::signIn);
    // The caller passes the value alone; the property name "signed_in" is filled in by the bridge.
    NativeBridge::statProperty("yes");
    NativeBridge::crashLogAppend("boom");
    NativeBridge::temperWrite({ { "warmth", .5 } });
    // These calls offer no callback to wait on, so arrival is judged by the number recorded. The
    // comparison after it also fixes their order.
    ASSERT_TRUE(test::waitUntil([&] { return host.calls.size() == 5; }));
    const std::vector<MethodCall> expected {
        { "stat", ValueMap { { "name", "room_fed" }, { "params", ValueMap { { "snack", "berry" } } } } },
        { "stat", ValueMap { { "name", "sign_in" }, { "params", ValueMap {} } } },
        { "statProperty", ValueMap { { "name", "signed_in" }, { "value", "yes" } } },
        { "crashLogAppend", ValueMap { { "entry", "boom" } } },
        { "temperWrite", ValueMap { { "warmth", .5 } } },
    };
    EXPECT_EQ(host.calls, expected);
}

TEST(NativeBridge, RefreshSurfacesAsksTheWallpaperEvenWhenTheWidgetsFail)
{
    // Leaves the widget side without a bridge, so its part of the refresh has nothing to talk to.
    WidgetBridge::reset();
    FakeHost host;
    host.answerNative({});
    bool done = false;
    // The wallpaper call is refused as well, since the host has no replies, and the callback must
    // run even then.
    NativeBridge::refreshSurfaces([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // One recorded call means the widget step left nothing on the native channel and the wallpaper
    // was asked once.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].method, "refreshWallpaper");
}

TEST(NativeBridge, PanelAndClipboardCallsAreTrueWhenTheHostTookThem)
{
    struct Case {
        const char* name;
        std::optional<MethodReply> reply;
        bool expected;
    };
    // A null reply is enough for true, because the content does not matter. An error and an absent
    // handler both give false.
    const Case cases[] = {
        { "answered null", MethodReply::success({}), true },
        { "no handler (the desk engine)", std::nullopt, false },
        { "error", MethodReply::error("x"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        if (c.reply)
            host.answerPanel(*c.reply);
        EXPECT_EQ(test::awaitReply<bool>([](auto done) { NativeBridge::huntFind("cloud", "shell", done); }), c.expected);
        if (c.reply) {
            // The panel is the one channel with a handler here, so a recorded call also shows that
            // huntFind went out on that channel.
            ASSERT_EQ(host.calls.size(), 1u);
            EXPECT_EQ(host.calls[0],
                (MethodCall { "huntFind", ValueMap { { "pet", "cloud" }, { "find", "shell" } } }));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        if (c.reply)
            host.answerClipboard(*c.reply);
        EXPECT_EQ(test::awaitReply<bool>([](auto done) { NativeBridge::copyText("Meet Pip", done); }), c.expected);
        const ClipboardGif gif { "/d/gifs/shared.gif", "/p/pip.gif" };
        // The text call was awaited before this one starts, which fixes the order of the two
        // recorded calls checked below.
        EXPECT_EQ(test::awaitReply<bool>([&](auto done) { NativeBridge::copyGif(gif, done); }), c.expected);
        if (c.reply) {
            ASSERT_EQ(host.calls.size(), 2u);
            EXPECT_EQ(host.calls[0], (MethodCall { "copyText", ValueMap { { "text", "Meet Pip" } } }));
            EXPECT_EQ(host.calls[1], (MethodCall { "copyGif", gif.toMap() }));
        }
    }
}

TEST(NativeBridge, HabitsComeStraightFromThePreferences)
{
    QTemporaryDir dir;
    // The store lives in a temporary directory, which is declared first so that it is removed
    // after the local store object is gone.
    Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(dir.filePath("prefs.sqlite"));
    ASSERT_TRUE(store.isOk());
    // The keys are a fixed prefix followed by the pet's id. Each pet gets one of the two entries,
    // so the answers below show that an absent entry reads as empty text and that one pet's entry
    // does not reach the other.
    ASSERT_TRUE((*store)->put("deskFinds:cloud", std::string("shell@5")));
    ASSERT_TRUE((*store)->put("deskFindTally:star", std::string("3")));
    // Moves the store out of the local result, so entries have to be written before this point. No
    // FakeHost exists in this test, so the answers cannot come from a channel.
    EnginePrefs::install(std::move(store).value());
    EXPECT_EQ(test::awaitReply<DeskHabits>([](auto done) { NativeBridge::habits("cloud", done); }), (DeskHabits { "shell@5", "" }));
    EXPECT_EQ(test::awaitReply<DeskHabits>([](auto done) { NativeBridge::habits("star", done); }), (DeskHabits { "", "3" }));
    // With the preferences gone the query still calls back, with both texts empty, even for a pet
    // that had an entry a moment ago.
    EnginePrefs::reset();
    EXPECT_EQ(test::awaitReply<DeskHabits>([](auto done) { NativeBridge::habits("cloud", done); }), DeskHabits {});
}

}
}
