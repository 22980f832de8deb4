/*
 * Carries method calls and replies as bytes over a messenger. Going out, invokeMethod encodes the
 * call and wraps the caller's handler so that it gets a decoded reply. Coming in, the installed
 * handler decodes the message and passes it on with a responder, whose copies share one State that
 * lets only the first answer through.
 */
#include "toolkit/method_channel.h"

#include <QDebug>

namespace pemmo {

struct MethodResponder::State {
    BinaryReply reply;
    bool answered = false;

    // A handler may answer later by keeping a copy of the responder; with none kept, this runs as
    // the message handler returns.
    ~State()
    {
        if (!answered && reply)
            reply(codec::encodeReply(MethodReply::error("unanswered", "the handler dropped the call")));
    }
};

MethodResponder::MethodResponder(BinaryReply reply)
    : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void MethodResponder::reply(const MethodReply& reply) const
{
    if (m_state->answered) {
        qWarning("MethodChannel: a call was answered twice; the second answer is dropped");
        return;
    }
    // Set before sending, so a second answer made from inside the callback is dropped too.
    m_state->answered = true;
    if (m_state->reply)
        m_state->reply(codec::encodeReply(reply));
}

MethodChannel::MethodChannel(std::string name, BinaryMessenger& messenger)
    : m_name(std::move(name))
    , m_messenger(messenger)
{
}

void MethodChannel::invokeMethod(const std::string& method, const Value& arguments, ReplyHandler onReply) const
{
    BinaryReply binaryReply;
    if (onReply) {
        binaryReply = [onReply = std::move(onReply)](const QByteArray& bytes) {
            Result<MethodReply> reply = codec::decodeReply(bytes);
            if (!reply) {
                onReply(MethodReply::error("codec", reply.failure().message));
                return;
            }
            onReply(*reply);
        };
    }
    m_messenger.send(m_name, codec::encodeCall({ method, arguments }), std::move(binaryReply));
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    // The lambda holds its own copy of the name, not `this`, so it does not depend on the
    // channel's lifetime.
    m_messenger.setMessageHandler(m_name,
        [handler = std::move(handler), name = m_name](const QByteArray& message, BinaryReply reply) {
            const MethodResponder responder(std::move(reply));
            Result<MethodCall> call = codec::decodeCall(message);
            if (!call) {
                qWarning("MethodChannel: malformed call on %s: %s", name.c_str(), call.failure().message.c_str());
                responder.error("codec", call.failure().message);
                return;
            }
            handler(*call, responder);
        });
}

}
