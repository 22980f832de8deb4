/*
 * Routes each call from the desk through a table of method names to a member function, which reads
 * its arguments, drives one of the host's parts and answers. Most answers go out before the
 * handler returns; menus, alerts, sign-in, calendar access and browser tabs answer from a callback
 * that holds its own copy of the responder. Arguments that cannot be read usually lead to a plain
 * success with nothing done, not an error. Once the pet is ending, calls that would show something
 * are answered without reaching their handler.
 */
#include "host/desk_handlers.h"

#include "host/alert_dialog.h"
#include "host/desk_stage.h"
#include "host/desk_visibility.h"
#include "host/desktop_opener.h"
#include "host/guard/doomscroll_guard.h"
#include "host/host_settings.h"
#include "host/login_item.h"
#include "host/panel_host.h"
#include "host/senses/desk_calendar.h"
#include "host/sound/desk_sound.h"
#include "host/web_auth.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/png_bytes.h"
#include "toolkit/post_later.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pemmo {

namespace {

// The calls that show something to the user, or start the program anew.
constexpr std::array<std::string_view, 7> showingCalls = { deskCall::menu, deskCall::alert, deskCall::webAuth,
    deskCall::openPanel, deskCall::openShare, deskCall::openFocus, deskCall::relaunch };

}

// The table is complete before the body registers with the channel, so the first call already
// finds it. A new desk method needs a row here, and a place in showingCalls too if it opens
// something; a name without a row answers not implemented.
DeskHandlers::DeskHandlers(BinaryMessenger& engine, Parts parts)
    : m_channel(hostChannel::desk, engine)
    , m_parts(std::move(parts))
    , m_handlers {
        { deskCall::hot, &DeskHandlers::hot },
        { deskCall::window, &DeskHandlers::window },
        { deskCall::screens, &DeskHandlers::screens },
        { deskCall::menu, &DeskHandlers::menu },
        { deskCall::menuFace, &DeskHandlers::menuFace },
        { deskCall::login, &DeskHandlers::login },
        { deskCall::quit, &DeskHandlers::quit },
        { deskCall::playSound, &DeskHandlers::playSound },
        { deskCall::playPcm, &DeskHandlers::playPcm },
        { deskCall::webAuth, &DeskHandlers::webAuth },
        { deskCall::alert, &DeskHandlers::alert },
        { deskCall::relaunch, &DeskHandlers::relaunch },
        { deskCall::deskState, &DeskHandlers::deskState },
        { deskCall::setMeetings, &DeskHandlers::setMeetings },
        { deskCall::setQuiet, &DeskHandlers::setQuiet },
        { deskCall::setHideInCalls, &DeskHandlers::setHideInCalls },
        { deskCall::openFocus, &DeskHandlers::openFocus },
        { deskCall::frontTab, &DeskHandlers::frontTab },
        { deskCall::closeTab, &DeskHandlers::closeTab },
        { deskCall::openPanel, &DeskHandlers::openPanel },
        { deskCall::hidePet, &DeskHandlers::hidePet },
        { deskCall::openShare, &DeskHandlers::openShare },
    }
{
    m_channel.setMethodCallHandler(
        [this](const MethodCall& call, const MethodResponder& responder) { onCall(call, responder); });
}

DeskHandlers::~DeskHandlers()
{
    // The registered handler captures this, so it must be gone before the table and the parts are.
    m_channel.setMethodCallHandler({});
}

void DeskHandlers::onCall(const MethodCall& call, const MethodResponder& responder)
{
    const auto found = m_handlers.find(call.method);
    if (found == m_handlers.end()) {
        responder.notImplemented();
        return;
    }
    // Looked up after the table, so an unknown method still answers not implemented while ending.
    // Calls outside the list, such as deskState or hidePet, keep working to the end.
    if (m_isEnding && std::ranges::find(showingCalls, call.method) != showingCalls.end()) {
        responder.success();
        return;
    }
    // A missing argument map reads as an empty one.
    const Value args = call.arguments.isMap() ? call.arguments : Value(ValueMap {});
    (this->*found->second)(args, responder);
}

// An unreadable area leaves the stage's former one in place and still answers success.
void DeskHandlers::hot(const Value& args, const MethodResponder& responder)
{
    if (const std::optional<HotArea> area = HotArea::fromValue(args))
        m_parts.stage.setHot(*area);
    responder.success();
}

void DeskHandlers::window(const Value& args, const MethodResponder& responder)
{
    if (const std::optional<DeskRect> rect = DeskRect::fromValue(args))
        m_parts.stage.setWindow(*rect);
    responder.success();
}

void DeskHandlers::screens(const Value&, const MethodResponder& responder)
{
    // The window is on the pet's screen before the desk places the pet by the answer.
    m_parts.stage.fitScreens(DeskStage::Tell::no);
    responder.success(screenListValue(m_parts.stage.areaList()));
}

// The answer waits until the menu closes: the chosen item's id as text, or null when nothing was
// chosen. Without a menu hook it is answered at once in place of leaving the desk waiting.
void DeskHandlers::menu(const Value& args, const MethodResponder& responder)
{
    if (!m_parts.menu) {
        responder.success();
        return;
    }
    m_parts.menu(menuItemsFrom(args), [responder](const std::optional<std::string>& chosen) {
        responder.success(chosen ? Value(*chosen) : Value());
    });
}

void DeskHandlers::menuFace(const Value& args, const MethodResponder& responder)
{
    if (const Bytes* png = args["png"].asBytes()) {
        // The byte array only borrows the PNG's bytes from args, so it must not be kept beyond
        // this call.
        const QImage face = pictureFromPng(
            QByteArray::fromRawData(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size())));
        // The face is fitted inside the 18 by 18 square without distortion: a 36 by 18 picture
        // becomes 18 by 9. A picture that did not decode leaves the former face standing.
        if (!face.isNull() && m_parts.menuFace)
            m_parts.menuFace(face.scaled(menuFaceSize, menuFaceSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    responder.success();
}

void DeskHandlers::login(const Value& args, const MethodResponder& responder)
{
    if (const std::optional<bool> on = switchFrom(args)) {
        const Result<bool> changed = m_parts.loginItem.setEnabled(*on);
        if (!changed)
            qWarning("login item: %s", changed.failure().message.c_str());
    }
    // The state is read back, not echoed from the request, so a failed change answers what really
    // holds. A call without a switch changes nothing and serves as a query.
    responder.success(m_parts.loginItem.isEnabled());
}

// Answered first, because the hook starts the program's end.
void DeskHandlers::quit(const Value&, const MethodResponder& responder)
{
    responder.success();
    if (m_parts.quit)
        m_parts.quit();
}

void DeskHandlers::playSound(const Value& args, const MethodResponder& responder)
{
    const PlaySound sound = PlaySound::fromValue(args);
    // A request that names no file plays nothing.
    if (sound.file)
        m_parts.sound.play(*sound.file, sound.volume, sound.rate);
    responder.success();
}

void DeskHandlers::playPcm(const Value& args, const MethodResponder& responder)
{
    // Not const, so that the samples can be moved to the player instead of copied.
    PlayPcm sound = PlayPcm::fromValue(args);
    m_parts.sound.playPcm(std::move(sound.pcm), sound.volume);
    responder.success();
}

void DeskHandlers::webAuth(const Value& args, const MethodResponder& responder)
{
    const std::optional<WebAuthRequest> request = WebAuthRequest::fromValue(args);
    if (!request) {
        responder.success();
        return;
    }
    // Three outcomes reach the desk: a failure becomes an error with its code and message, a
    // finished sign-in gives the callback address as text, and success without an address gives
    // null.
    m_parts.webAuth.start(QString::fromStdString(request->url), QString::fromStdString(request->scheme),
        [responder](const Result<std::optional<QString>>& outcome) {
            if (!outcome) {
                responder.error(outcome.failure().code, outcome.failure().message);
                return;
            }
            const std::optional<QString>& callback = *outcome;
            responder.success(callback ? Value(callback->toStdString()) : Value());
        });
}

void DeskHandlers::alert(const Value& args, const MethodResponder& responder)
{
    AlertDialog::show(AlertRequest::fromValue(args), [responder](const Value& reply) { responder.success(reply); });
}

void DeskHandlers::relaunch(const Value&, const MethodResponder& responder)
{
    responder.success();
    // After the answer has gone out.
    postLater(m_parts.relaunch);
}

// Meetings are reported on only when the setting is on and a calendar can be read now. With the
// setting off the calendar is not asked at all and the answer goes out at once.
void DeskHandlers::deskState(const Value&, const MethodResponder& responder)
{
    const HostSettings& settings = m_parts.settings;
    DeskState state { settings.quiet(), settings.focusQuiet(), settings.hideInCalls(), false,
        !m_parts.trayShown || m_parts.trayShown() };
    if (!settings.meetings()) {
        responder.success(state.toValue());
        return;
    }
    // The lambda is mutable because it fills in its own copy of the state; the local one is gone
    // if the answer comes later.
    m_parts.calendar.access([responder, state](bool readable) mutable {
        state.meetings = readable;
        responder.success(state.toValue());
    });
}

void DeskHandlers::setMeetings(const Value& args, const MethodResponder& responder)
{
    // A missing switch counts as off, just like an explicit false.
    if (switchFrom(args) != true) {
        m_parts.settings.setMeetings(false);
        responder.success(false);
        return;
    }
    // Linux asks nobody for calendar access: it is there when a calendar can be read.
    HostSettings& settings = m_parts.settings;
    // What is stored is the outcome, not the wish: asking for on without a readable calendar saves
    // and answers false. The callback holds a reference to the settings, so they must outlive the
    // request.
    m_parts.calendar.access([&settings, responder](bool granted) {
        settings.setMeetings(granted);
        responder.success(granted);
    });
}

void DeskHandlers::setQuiet(const Value& args, const MethodResponder& responder)
{
    // A missing switch means not quiet.
    m_parts.settings.setQuiet(switchFrom(args).value_or(false));
    responder.success();
}

void DeskHandlers::setHideInCalls(const Value& args, const MethodResponder& responder)
{
    // A missing switch means hide, the opposite default to setQuiet. The setting is stored before
    // the check, so a call already going on is judged by the new value.
    m_parts.settings.setHideInCalls(switchFrom(args).value_or(true));
    m_parts.visibility.checkCall();
    responder.success();
}

// The desk gets a plain success even when the settings could not be opened; the user learns of it
// from the alert, whose reply is dropped.
void DeskHandlers::openFocus(const Value&, const MethodResponder& responder)
{
    if (const std::optional<AlertRequest> problem = m_parts.opener.openFocusSettings())
        AlertDialog::show(*problem, [](const Value&) { });
    responder.success();
}

void DeskHandlers::frontTab(const Value&, const MethodResponder& responder)
{
    // Null tells the desk that there is no tab to report.
    m_parts.guard.frontTab([responder](const std::optional<BrowserTab>& tab) { responder.success(tab ? tab->toValue() : Value()); });
}

void DeskHandlers::closeTab(const Value& args, const MethodResponder& responder)
{
    m_parts.guard.closeTab(args, [responder](bool closed) { responder.success(closed); });
}

// A request that cannot be read opens no panel, yet is answered as success.
void DeskHandlers::openPanel(const Value& args, const MethodResponder& responder)
{
    if (const std::optional<OpenPanel> panel = OpenPanel::fromValue(args))
        m_parts.panels.open(panel->screen, panel->age);
    responder.success();
}

void DeskHandlers::openShare(const Value&, const MethodResponder& responder)
{
    if (m_parts.openShare)
        m_parts.openShare();
    responder.success();
}

void DeskHandlers::hidePet(const Value& args, const MethodResponder& responder)
{
    m_parts.visibility.hideUntil(HidePet::fromValue(args).untilMs);
    responder.success();
}

}
