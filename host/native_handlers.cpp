/*
 * Answers the pet's questions about its surroundings: a call is matched by its method name and
 * answered from the settings, the senses, the visibility or the crash log. The constructor routes
 * calls to onCall, which answers directly, except for the next meeting, whose answer goes out from
 * a callback. The parts are held by reference and must outlive this object.
 */
#include "host/native_handlers.h"

#include "host/crash_log_file.h"
#include "host/desk_visibility.h"
#include "host/host_settings.h"
#include "host/senses/desk_senses.h"
#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/clock.h"

namespace pemmo {

NativeHandlers::NativeHandlers(BinaryMessenger& engine, Parts parts)
    : m_channel(hostChannel::native, engine)
    , m_parts(parts)
{
    m_channel.setMethodCallHandler(
        [this](const MethodCall& call, const MethodResponder& responder) { onCall(call, responder); });
}

NativeHandlers::~NativeHandlers()
{
    // The handler holds this object's address, and m_channel is declared first and so destroyed
    // last: clearing it keeps a call from reaching members already gone.
    m_channel.setMethodCallHandler({});
}

std::string NativeHandlers::appVersion()
{
    // The first operand is made a string so that + joins text: "1.2.3" and "45" give "1.2.3+45".
    return std::string(PEMMO_VERSION) + "+" + PEMMO_BUILD_NUMBER;
}

void NativeHandlers::onCall(const MethodCall& call, const MethodResponder& responder)
{
    const std::string& method = call.method;
    if (method == nativeCall::quietMode) {
        responder.success(m_parts.settings.quiet() || m_parts.settings.focusQuiet());
    } else if (method == nativeCall::diagnostics) {
        responder.success(m_parts.settings.crashReports());
    } else if (method == nativeCall::appVersion) {
        responder.success(appVersion());
    } else if (method == nativeCall::inCall) {
        responder.success(m_parts.visibility.isInCall());
    } else if (method == nativeCall::musicState) {
        // Read even during a call, so the music's timing carries on through it.
        const MusicState heard = m_parts.senses.musicState(m_parts.clock.nowMs());
        responder.success(musicStateValue(m_parts.visibility.isInCall() ? MusicState::notPlaying() : heard));
    } else if (method == nativeCall::isMusicAccessGranted) {
        responder.success(true);
    } else if (method == nativeCall::battery) {
        const std::optional<BatteryReading> battery = m_parts.senses.battery();
        responder.success(battery ? battery->toValue() : Value());
    } else if (method == nativeCall::idleSeconds) {
        const std::optional<double> idle = m_parts.senses.idleSeconds();
        // Zero seconds is a real answer, so an unknown idle time goes out as an empty Value
        // instead.
        responder.success(idle ? Value(*idle) : Value());
    } else if (method == nativeCall::nextMeeting) {
        // The responder is captured by copy, so the answer can still go out after onCall has
        // returned.
        m_parts.senses.nextMeetingMs(
            m_parts.clock.nowMs(), [responder](std::int64_t startMs) { responder.success(static_cast<double>(startMs)); });
    } else if (method == nativeCall::crashLogAppend) {
        m_crashLog.appendFromCall(call.arguments);
        responder.success();
    } else {
        responder.notImplemented();
    }
}

}
