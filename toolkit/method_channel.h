#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/codec.h"

#include <memory>

namespace pemmo {

// Answers one incoming call exactly once. Copies share the answer; when the last
// copy goes without an answer, the caller gets an "unanswered" error instead of waiting forever.
class MethodResponder {
public:
    explicit MethodResponder(BinaryReply reply);

    void reply(const MethodReply& reply) const;
    void success(Value value = {}) const { reply(MethodReply::success(std::move(value))); }
    void error(std::string code, std::string message = {}, Value details = {}) const
    {
        reply(MethodReply::error(std::move(code), std::move(message), std::move(details)));
    }
    void notImplemented() const { reply(MethodReply::notImplemented()); }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Named method calls with codec values over a messenger.
class MethodChannel {
public:
    using ReplyHandler = std::function<void(const MethodReply& reply)>;
    using CallHandler = std::function<void(const MethodCall& call, const MethodResponder& responder)>;

    MethodChannel(std::string name, BinaryMessenger& messenger);

    const std::string& name() const { return m_name; }

    // The reply arrives later on the event loop; a channel nobody handles answers not implemented.
    void invokeMethod(const std::string& method, const Value& arguments = {}, ReplyHandler onReply = {}) const;
    // An empty handler removes it; calls then answer not implemented.
    void setMethodCallHandler(CallHandler handler) const;

private:
    std::string m_name;
    BinaryMessenger& m_messenger;
};

}
