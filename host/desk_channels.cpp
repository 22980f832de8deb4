/*
 * Answers the desk's window calls by running the owner's hooks, and sends the desk the cursor
 * position and the screen list in desk coordinates. Rectangles from the desk are turned into
 * screen coordinates before a hook sees them; cursor points go the other way. The last hot
 * rectangle is shared state: it arrives with a call and later decides how often the throttle lets
 * cursor reports out.
 */
#include "host/desk_channels.h"

#include "host/crash_log_file.h"
#include "host/screen_source.h"
#include "pet/host_link/host_messages.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/clock.h"

namespace pemmo {

DeskChannels::DeskChannels(BinaryMessenger& engine, const ScreenSource& screens, const Clock& clock, WindowHooks hooks)
    : m_desk(hostChannel::desk, engine)
    , m_native(hostChannel::native, engine)
    , m_screens(screens)
    , m_clock(clock)
    , m_hooks(std::move(hooks))
{
    m_desk.setMethodCallHandler(
        [this](const MethodCall& call, const MethodResponder& responder) { onDeskCall(call, responder); });
    // None of the native senses exists yet; the desk falls back to its defaults. Crash
    // entries are kept in a file of the data folder so they outlive the run.
    m_native.setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
        if (call.method == nativeCall::crashLogAppend) {
            CrashLogFile(CrashLogFile::defaultPath()).appendFromCall(call.arguments);
            responder.success();
            return;
        }
        responder.notImplemented();
    });
}

DeskChannels::~DeskChannels()
{
    // The desk handler captures this, so it is taken off while the members it uses still exist.
    m_desk.setMethodCallHandler({});
    m_native.setMethodCallHandler({});
}

DeskGeometry DeskChannels::geometry() const
{
    // Built afresh from the screen source at each use, so a screen change leaves no stale copy
    // here.
    return DeskGeometry(m_screens.screens());
}

void DeskChannels::onDeskCall(const MethodCall& call, const MethodResponder& responder)
{
    const std::string& method = call.method;
    if (method == deskCall::hot) {
        if (const std::optional<DeskRect> rect = DeskRect::fromValue(call.arguments)) {
            m_hotRect = geometry().toScreen(*rect);
            if (m_hooks.setHotRect)
                m_hooks.setHotRect(m_hotRect);
            recheckCursor();
        }
        responder.success();
    } else if (method == deskCall::window) {
        if (const std::optional<DeskRect> rect = DeskRect::fromValue(call.arguments); rect && m_hooks.setFrame)
            m_hooks.setFrame(geometry().toScreen(*rect));
        responder.success();
    } else if (method == deskCall::screens) {
        responder.success(screenListValue(geometry().screenRects()));
    } else if (method == deskCall::quit) {
        // The application ends; no answer is expected.
        if (m_hooks.quit)
            m_hooks.quit();
    } else {
        responder.notImplemented();
    }
}

// A new hot rectangle can turn a far cursor near without any mouse movement, so the cursor is
// offered again. If it moved after a report sent 100 ms ago, the 2000 ms far limit held it back,
// but the 40 ms near limit lets it out.
void DeskChannels::recheckCursor()
{
    if (!m_hooks.cursor)
        return;
    if (const std::optional<QPointF> cursor = m_hooks.cursor())
        cursorMoved(*cursor);
}

void DeskChannels::cursorMoved(const QPointF& screenPoint)
{
    if (!m_throttle.admit(screenPoint, m_hotRect, m_clock.monotonicMs()))
        return;
    m_desk.invokeMethod(deskNotice::mouse, geometry().toDesk(screenPoint).toValue());
}

void DeskChannels::sendScreens()
{
    m_desk.invokeMethod(deskNotice::screens, screenListValue(geometry().screenRects()));
}

}
