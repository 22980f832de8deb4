/*
 * Carries requests from the UI program to its host over four method channels and turns the replies
 * into plain answers. Channel calls go through invoke, which sends them on or, when the channel is
 * null, posts a not-implemented reply; askSucceeded and askNative then reduce the reply to a bool
 * or to a typed value with a fallback. The channels live in one shared g_channels, filled by
 * install and emptied by reset, so a call made before install gets its fallback. Two operations
 * differ: refreshSurfaces goes through the widget bridge first, and habits reads the preferences
 * store without a channel.
 */
#include "pet/host_link/native_bridge.h"

#include "pet/host_link/widget_bridge.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/method_channel.h"
#include "toolkit/numbers.h"
#include "toolkit/post_later.h"
#include "toolkit/prefs_store.h"

#include <cmath>
#include <memory>

namespace pemmo {

namespace {

struct Channels {
    std::unique_ptr<MethodChannel> native;
    std::unique_ptr<MethodChannel> panel;
    std::unique_ptr<MethodChannel> clipboard;
    std::unique_ptr<MethodChannel> cloud;
};

// A null pointer here is a normal state meaning that no host is attached; invoke tests for it on
// each call.
Channels g_channels;

using ReplyHandler = MethodChannel::ReplyHandler;

// Without a host the call fails like one nobody handles.
void invoke(const std::unique_ptr<MethodChannel>& channel, const char* method, const Value& args, ReplyHandler onReply)
{
    if (channel) {
        channel->invokeMethod(method, args, std::move(onReply));
        return;
    }
    // The reply is posted rather than given on the spot, so the handler does not run inside the
    // very call that passed it in.
    if (onReply)
        postLater([onReply = std::move(onReply)] { onReply(MethodReply::notImplemented()); });
}

// Whether the host took the call.
void askSucceeded(
    const std::unique_ptr<MethodChannel>& channel, const char* method, const Value& args, NativeBridge::Answer<bool> answer)
{
    invoke(channel, method, args, [answer = std::move(answer)](const MethodReply& reply) {
        if (answer)
            answer(reply.isSuccess());
    });
}

void tellNative(const char* method, const Value& args)
{
    // A reply handler that ignores the outcome, so a failure is consumed here.
    invoke(g_channels.native, method, args, [](const MethodReply&) { });
}

// Asks "pet/native" and turns the reply into T, or the fallback on any failure.
template<typename T, typename Decode>
void askNative(const char* method, const Value& args, NativeBridge::Answer<T> answer, T fallback, Decode decode)
{
    // The answer, fallback and decoder are held by value in the handler, because the reply comes
    // after this function has returned.
    invoke(g_channels.native, method, args,
        [answer = std::move(answer), fallback = std::move(fallback), decode](const MethodReply& reply) {
            if (!answer)
                return;
            if (!reply.isSuccess()) {
                answer(fallback);
                return;
            }
            // A successful reply can still hold the wrong kind of value, so decode receives the
            // fallback as well and decides when to use it.
            answer(decode(reply.value, fallback));
        });
}

void askBool(const char* method, NativeBridge::Answer<bool> answer, bool fallback)
{
    askNative<bool>(method, {}, std::move(answer), fallback,
        [](const Value& value, bool fallback) { return value.boolOr(fallback); });
}

std::string habitText(const PrefsStore* store, const std::string& key)
{
    // No store and a missing key both come out as an empty text, so callers cannot tell them from
    // a stored empty one.
    if (!store)
        return {};
    return store->getText(key).value_or("");
}

}

void NativeBridge::install(BinaryMessenger& messenger)
{
    g_channels.native = std::make_unique<MethodChannel>(hostChannel::native, messenger);
    g_channels.panel = std::make_unique<MethodChannel>(hostChannel::panel, messenger);
    g_channels.clipboard = std::make_unique<MethodChannel>(hostChannel::clipboard, messenger);
    g_channels.cloud = std::make_unique<MethodChannel>(hostChannel::cloud, messenger);
}

void NativeBridge::reset()
{
    // Assigning an empty Channels destroys the four channels; later calls find null pointers and
    // take invoke's hostless path.
    g_channels = {};
}

void NativeBridge::stat(const std::string& event, ValueMap params)
{
    // The parameters stay nested under their own key, so one that is itself called "name" cannot
    // overwrite the event's name.
    tellNative(nativeCall::stat, ValueMap { { "name", event }, { "params", std::move(params) } });
}

void NativeBridge::statProperty(const std::string& value)
{
    tellNative(nativeCall::statProperty, ValueMap { { "name", "signed_in" }, { "value", value } });
}

void NativeBridge::temperWrite(ValueMap record)
{
    // The record is the whole argument map, with no wrapping key such as the "entry" of
    // crashLogAppend.
    tellNative(nativeCall::temperWrite, std::move(record));
}

void NativeBridge::crashLogAppend(const std::string& entry)
{
    tellNative(nativeCall::crashLogAppend, ValueMap { { "entry", entry } });
}

void NativeBridge::temperRead(const std::string& petId, Answer<ValueMap> answer)
{
    // The kind is tested before the map is dereferenced, and any other kind gives the empty
    // fallback.
    askNative<ValueMap>(nativeCall::temperRead, ValueMap { { "petId", petId } }, std::move(answer), ValueMap {},
        [](const Value& value, const ValueMap& fallback) { return value.isMap() ? *value.asMap() : fallback; });
}

void NativeBridge::quietMode(Answer<bool> answer)
{
    askBool(nativeCall::quietMode, std::move(answer), false);
}

void NativeBridge::diagnostics(Answer<bool> answer)
{
    // Unlike the other yes-or-no questions here, this one falls back to true, so a host that
    // cannot answer counts as a yes.
    askBool(nativeCall::diagnostics, std::move(answer), true);
}

void NativeBridge::appVersion(Answer<std::string> answer)
{
    askNative<std::string>(nativeCall::appVersion, {}, std::move(answer), std::string(),
        [](const Value& value, const std::string& fallback) { return value.textOr(fallback); });
}

void NativeBridge::inCall(Answer<bool> answer)
{
    askBool(nativeCall::inCall, std::move(answer), false);
}

void NativeBridge::musicState(Answer<MusicState> answer)
{
    // The decoder ignores the fallback: notPlaying() covers a failed reply, while musicStateFrom
    // alone decides what an unexpected value becomes.
    askNative<MusicState>(nativeCall::musicState, {}, std::move(answer), MusicState::notPlaying(),
        [](const Value& value, const MusicState&) { return musicStateFrom(value); });
}

void NativeBridge::isMusicAccessGranted(Answer<bool> answer)
{
    askBool(nativeCall::isMusicAccessGranted, std::move(answer), false);
}

void NativeBridge::battery(Answer<std::optional<BatteryReading>> answer)
{
    askNative<std::optional<BatteryReading>>(nativeCall::battery, {}, std::move(answer), std::nullopt,
        [](const Value& value, const std::optional<BatteryReading>&) { return BatteryReading::fromValue(value); });
}

void NativeBridge::idleSeconds(Answer<std::optional<double>> answer)
{
    askNative<std::optional<double>>(nativeCall::idleSeconds, {}, std::move(answer), std::nullopt,
        [](const Value& value, const std::optional<double>&) -> std::optional<double> {
            const std::optional<double> seconds = value.asNumber();
            // A value that is no number, a NaN and an infinity all count as no reading, so a
            // caller that gets seconds can compare them directly.
            if (!seconds || !std::isfinite(*seconds))
                return std::nullopt;
            return seconds;
        });
}

void NativeBridge::nextMeeting(Answer<std::int64_t> answer)
{
    askNative<std::int64_t>(nativeCall::nextMeeting, {}, std::move(answer), 0,
        [](const Value& value, std::int64_t fallback) {
            const std::optional<double> ms = value.asNumber();
            // A number that roundToInt cannot turn into an integer ends as 0, just like a reply
            // that is no number.
            return ms ? roundToInt(*ms).value_or(fallback) : fallback;
        });
}

void NativeBridge::refreshSurfaces(std::function<void()> done)
{
    // The wallpaper request is made inside the reload's outcome handler, whatever that outcome is,
    // which fixes the order of the two. g_channels is read only then, so after a reset in between
    // the second request takes the hostless path and done still runs.
    WidgetBridge::instance().reloadWidgets(WidgetBridge::provider, [done = std::move(done)](const Result<Value>&) {
        invoke(g_channels.native, nativeCall::refreshWallpaper, {}, [done](const MethodReply&) {
            if (done)
                done();
        });
    });
}

void NativeBridge::panelTell(const std::string& method, ValueMap args, Answer<bool> answer)
{
    askSucceeded(g_channels.panel, method.c_str(), std::move(args), std::move(answer));
}

void NativeBridge::copyText(const std::string& text, Answer<bool> answer)
{
    askSucceeded(g_channels.clipboard, clipboardCall::copyText, ClipboardText { text }.toMap(), std::move(answer));
}

void NativeBridge::copyGif(const ClipboardGif& gif, Answer<bool> answer)
{
    askSucceeded(g_channels.clipboard, clipboardCall::copyGif, gif.toMap(), std::move(answer));
}

void NativeBridge::huntFind(const std::string& styleId, const std::string& findId, Answer<bool> answer)
{
    panelTell(panelCall::huntFind, HuntFind { styleId, findId }.toMap(), std::move(answer));
}

void NativeBridge::idToken(Answer<Result<LentToken>> answer)
{
    invoke(g_channels.cloud, cloudCall::idToken, {}, [answer = std::move(answer)](const MethodReply& reply) {
        if (!answer)
            return;
        // An error reply brings its own code and message, so it is handled first and passed on
        // unchanged.
        if (reply.kind == MethodReply::Kind::error) {
            answer(Failure { reply.code, reply.message });
            return;
        }
        // An unhandled call and a success whose value does not decode both end as nullopt and
        // share the "noHost" failure.
        std::optional<LentToken> lent = reply.isSuccess() ? LentToken::fromValue(reply.value) : std::nullopt;
        if (lent)
            answer(std::move(*lent));
        else
            answer(Failure { "noHost", "the desk lent no sign-in" });
    });
}

void NativeBridge::habits(const std::string& petId, Answer<DeskHabits> answer)
{
    const PrefsStore* store = EnginePrefs::store();
    // Both texts are read now but delivered later, so a write made before the answer arrives is
    // not in it. For the pet id "dino" the keys are "deskFinds:dino" and "deskFindTally:dino".
    DeskHabits habits { habitText(store, "deskFinds:" + petId), habitText(store, "deskFindTally:" + petId) };
    if (answer)
        postLater([answer = std::move(answer), habits = std::move(habits)] { answer(habits); });
}

}
