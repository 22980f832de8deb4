/*
 * Translates between typed desk calls and the untyped method channel to the host, in both
 * directions. Outgoing calls go through tell when only success matters and through ask when the
 * reply has to be decoded; both build their failures with failureOf. Incoming calls arrive in
 * onHostCall, which decodes the argument, runs the matching handler from m_handlers and answers
 * through the responder. The channel holds a callback that points to this object, so it has to be
 * detached before the object goes.
 */
#include "pet/host_link/desk_channel.h"

#include <QtGlobal>

namespace pemmo {

namespace {

// Meant for replies that did not succeed: tell and ask check that first, and the last return only
// gives the function a result on the remaining path.
Failure failureOf(const std::string& method, const MethodReply& reply)
{
    switch (reply.kind) {
    case MethodReply::Kind::success:
        break;
    case MethodReply::Kind::error:
        return { reply.code, reply.message };
    case MethodReply::Kind::notImplemented:
        return { "notImplemented", method + " is not implemented by the host" };
    }
    return { "reply", "no failure" };
}

Failure wrongReply(const std::string& method, const Value& value)
{
    return { "reply", "unexpected reply to " + method + ": " + value.debugText() };
}

}

DeskChannel::DeskChannel(BinaryMessenger& messenger)
    : m_channel(hostChannel::desk, messenger)
{
}

DeskChannel::~DeskChannel()
{
    // The registered callback captures this and must not outlive it.
    clearHostHandlers();
}

void DeskChannel::setHostHandlers(HostHandlers handlers)
{
    // The whole set is replaced, not merged: a handler left empty in the new set ignores its
    // message even if the old set had one.
    m_handlers = std::move(handlers);
    m_channel.setMethodCallHandler(
        [this](const MethodCall& call, const MethodResponder& responder) { onHostCall(call, responder); });
}

void DeskChannel::clearHostHandlers()
{
    // The channel lets go first; then the handlers are dropped together with whatever they
    // captured.
    m_channel.setMethodCallHandler({});
    m_handlers = {};
}

// Each path answers the host exactly once: refuse and the tab branch answer and return, the rest
// reach the success at the end. Arguments are decoded before the handler is looked for, so an
// unusable one is refused even when no handler is set. A new branch has to keep to both.
void DeskChannel::onHostCall(const MethodCall& call, const MethodResponder& responder) const
{
    const std::string& method = call.method;
    const Value& args = call.arguments;
    // A message whose argument cannot be read changes nothing; the host hears why.
    const auto refuse = [&] { responder.error(unusableArgument, method + ": unusable argument " + args.debugText()); };
    if (method == deskNotice::tab) {
        // TabReport::fromValue fills gaps with defaults, so this message is not refused; without a
        // handler the page does not count as a feed.
        const bool isFeed = m_handlers.tab ? m_handlers.tab(TabReport::fromValue(args)) : false;
        responder.success(isFeed);
        return;
    }
    if (method == deskNotice::mouse) {
        const std::optional<DeskPoint> cursor = DeskPoint::fromValue(args);
        if (!cursor)
            return refuse();
        if (m_handlers.mouse)
            m_handlers.mouse(*cursor);
    } else if (method == deskNotice::screens) {
        // The strict reader is used because one unreadable rectangle should refuse the message
        // rather than pass on a shortened list. Null is accepted as an empty list.
        const std::optional<std::vector<DeskRect>> screens = screenListStrict(args);
        if (!screens)
            return refuse();
        if (m_handlers.screens)
            m_handlers.screens(*screens);
    } else if (method == deskNotice::shown) {
        // Anything but true hides the pet.
        if (m_handlers.shown)
            m_handlers.shown(args.asBool() == true);
    } else if (method == deskNotice::fetch) {
        if (m_handlers.fetch)
            m_handlers.fetch();
    } else if (method == deskNotice::slider) {
        const std::optional<SliderMove> move = SliderMove::fromValue(args);
        if (!move)
            return refuse();
        if (m_handlers.slider)
            m_handlers.slider(*move);
    } else if (method == deskNotice::fromPanel) {
        // A message without a text under "what" is refused; missing args are not a reason to
        // refuse.
        const std::optional<PanelMessage> message = PanelMessage::fromValue(args);
        if (!message)
            return refuse();
        if (m_handlers.fromPanel)
            m_handlers.fromPanel(*message);
    }
    // Methods the desk does not know are done with.
    responder.success();
}

// Sends a call whose reply value does not matter; only success or failure is passed on.
void DeskChannel::tell(const char* method, const Value& args, Done done)
{
    // The name is copied into a std::string because the callback may run after the caller's
    // pointer has stopped being valid.
    m_channel.invokeMethod(method, args, [method = std::string(method), done](const MethodReply& reply) {
        if (reply.isSuccess()) {
            if (done)
                done(std::nullopt);
            return;
        }
        // With no callback to take the failure, it goes to the log instead of vanishing.
        const Failure failure = failureOf(method, reply);
        if (done)
            done(failure);
        else
            qWarning("DeskChannel: %s failed: %s %s", method.c_str(), failure.code.c_str(), failure.message.c_str());
    });
}

// Sends a call and passes on one of three outcomes: the host's failure, a wrongReply failure when
// decode returns nothing, or the decoded value. T may itself be optional, as for menu: then the
// outer layer empty means an unusable reply, while the inner layer empty is a valid "nothing".
template<typename T, typename Decode>
void DeskChannel::ask(const char* method, const Value& args, Answer<T> answer, Decode decode)
{
    m_channel.invokeMethod(
        method, args, [method = std::string(method), answer = std::move(answer), decode](const MethodReply& reply) {
            // Without an answer callback the reply is dropped whole, failures included; unlike
            // tell, nothing is logged.
            if (!answer)
                return;
            if (!reply.isSuccess()) {
                answer(failureOf(method, reply));
                return;
            }
            std::optional<T> value = decode(reply.value);
            if (!value) {
                answer(wrongReply(method, reply.value));
                return;
            }
            answer(std::move(*value));
        });
}

namespace {

// A text, or nothing for null; anything else is not a usable reply.
std::optional<std::optional<std::string>> optionalText(const Value& value)
{
    // The inner type is spelled out on purpose: returning std::nullopt here would empty the outer
    // layer and turn a valid null into a wrong reply.
    if (value.isNull())
        return std::optional<std::string>();
    if (const std::string* text = value.asText())
        return std::optional<std::string>(*text);
    return std::nullopt;
}

// A bool, with null counting as false.
std::optional<bool> boolOrNull(const Value& value)
{
    if (value.isNull())
        return false;
    return value.asBool();
}

}

void DeskChannel::hot(const HotArea& area, Done done)
{
    tell(deskCall::hot, area.toValue(), std::move(done));
}

void DeskChannel::window(const DeskRect& frame, Done done)
{
    tell(deskCall::window, frame.toValue(), std::move(done));
}

void DeskChannel::screens(Answer<std::vector<DeskRect>> answer)
{
    ask<std::vector<DeskRect>>(deskCall::screens, {}, std::move(answer),
        [](const Value& value) -> std::optional<std::vector<DeskRect>> {
            // screenListFrom turns anything but a list into an empty one, so without this check a
            // wrong reply would look like a desk with no screens. Unreadable items inside a list
            // are still skipped.
            if (!value.isList())
                return std::nullopt;
            return screenListFrom(value);
        });
}

void DeskChannel::menu(const std::vector<MenuItem>& items, Answer<std::optional<std::string>> answer)
{
    ask<std::optional<std::string>>(deskCall::menu, menuArgument(items), std::move(answer), optionalText);
}

void DeskChannel::menuFace(Bytes png, Done done)
{
    tell(deskCall::menuFace, ValueMap { { "png", std::move(png) } }, std::move(done));
}

void DeskChannel::login(std::optional<bool> on, Answer<bool> answer)
{
    // An empty map, with no "on" in it, is the form that only asks; switchFrom reads it as
    // nothing.
    ask<bool>(deskCall::login, on ? switchArgument(*on) : Value(ValueMap {}), std::move(answer), boolOrNull);
}

void DeskChannel::quit()
{
    // Sent without a callback, so a failure is neither reported nor logged.
    m_channel.invokeMethod(deskCall::quit);
}

void DeskChannel::playSound(const PlaySound& sound, Done done)
{
    tell(deskCall::playSound, sound.toValue(), std::move(done));
}

void DeskChannel::playPcm(const PlayPcm& sound, Done done)
{
    tell(deskCall::playPcm, sound.toValue(), std::move(done));
}

void DeskChannel::webAuth(const WebAuthRequest& request, Answer<std::optional<std::string>> answer)
{
    ask<std::optional<std::string>>(deskCall::webAuth, request.toValue(), std::move(answer), optionalText);
}

void DeskChannel::alert(AlertRequest request, Answer<std::int64_t> answer)
{
    // alert and askText share one host method, and this flag tells them apart. It is set here
    // whatever the caller filled in, so that the reply is the number decoded below and not a text.
    request.input = false;
    ask<std::int64_t>(deskCall::alert, request.toValue(), std::move(answer),
        [](const Value& value) { return value.asInt(); });
}

void DeskChannel::askText(AlertRequest request, Answer<std::optional<std::string>> answer)
{
    // Overrides the caller's value for the same reason as in alert: the reply is decoded as a text
    // or null.
    request.input = true;
    ask<std::optional<std::string>>(deskCall::alert, request.toValue(), std::move(answer), optionalText);
}

void DeskChannel::relaunch(Done done)
{
    tell(deskCall::relaunch, {}, std::move(done));
}

void DeskChannel::deskState(Answer<std::optional<DeskState>> answer)
{
    // Two layers again: null gives a filled outer and an empty inner value, while a reply that is
    // neither null nor a map ends as a wrongReply failure.
    ask<std::optional<DeskState>>(deskCall::deskState, {}, std::move(answer),
        [](const Value& value) -> std::optional<std::optional<DeskState>> {
            if (value.isNull())
                return std::optional<DeskState>();
            if (std::optional<DeskState> state = DeskState::fromValue(value))
                return state;
            return std::nullopt;
        });
}

void DeskChannel::setMeetings(bool on, Answer<bool> answer)
{
    // A null reply counts as access not granted, rather than as a failure.
    ask<bool>(deskCall::setMeetings, switchArgument(on), std::move(answer), boolOrNull);
}

void DeskChannel::setQuiet(bool on, Done done)
{
    tell(deskCall::setQuiet, switchArgument(on), std::move(done));
}

void DeskChannel::setHideInCalls(bool on, Done done)
{
    tell(deskCall::setHideInCalls, switchArgument(on), std::move(done));
}

void DeskChannel::openFocus(Done done)
{
    tell(deskCall::openFocus, {}, std::move(done));
}

void DeskChannel::frontTab(Answer<std::optional<BrowserTab>> answer)
{
    // A null reply means no tab; a reply lacking the browser or the url is a failure, not an empty
    // answer.
    ask<std::optional<BrowserTab>>(deskCall::frontTab, {}, std::move(answer),
        [](const Value& value) -> std::optional<std::optional<BrowserTab>> {
            if (value.isNull())
                return std::optional<BrowserTab>();
            if (std::optional<BrowserTab> tab = BrowserTab::fromValue(value))
                return tab;
            return std::nullopt;
        });
}

void DeskChannel::closeTab(const BrowserTab& tab, Answer<bool> answer)
{
    ask<bool>(deskCall::closeTab, tab.toValue(), std::move(answer), boolOrNull);
}

void DeskChannel::openPanel(const OpenPanel& panel, Done done)
{
    tell(deskCall::openPanel, panel.toValue(), std::move(done));
}

void DeskChannel::hidePet(const HidePet& hide, Done done)
{
    tell(deskCall::hidePet, hide.toValue(), std::move(done));
}

void DeskChannel::openShare(Done done)
{
    tell(deskCall::openShare, {}, std::move(done));
}

}
