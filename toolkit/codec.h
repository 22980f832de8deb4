#pragma once

#include "toolkit/result.h"
#include "toolkit/value.h"

#include <QByteArray>

namespace pemmo {

// A call of a named method with one argument.
struct MethodCall {
    std::string method;
    Value arguments;

    bool operator==(const MethodCall&) const = default;
};

// The answer to a method call: a value, an error, or "no such method".
struct MethodReply {
    enum class Kind : std::uint8_t { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    Value value;         // success
    std::string code;    // error
    std::string message; // error
    Value details;       // error

    static MethodReply success(Value value) { return { Kind::success, std::move(value), {}, {}, {} }; }
    static MethodReply error(std::string code, std::string message = {}, Value details = {})
    {
        return { Kind::error, {}, std::move(code), std::move(message), std::move(details) };
    }
    static MethodReply notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::success; }

    bool operator==(const MethodReply&) const = default;
};

// The standard codec: values as a type tag followed by little-endian numbers,
// with sizes in one byte below 254, else a marker and 2 or 4 bytes.
namespace codec {

QByteArray encode(const Value& value);
[[nodiscard]] Result<Value> decode(const QByteArray& bytes);

QByteArray encodeCall(const MethodCall& call);
[[nodiscard]] Result<MethodCall> decodeCall(const QByteArray& bytes);

// A not-implemented reply is the empty message.
QByteArray encodeReply(const MethodReply& reply);
[[nodiscard]] Result<MethodReply> decodeReply(const QByteArray& bytes);

// Appends to an existing buffer, so a caller encoding often can keep one.
void encodeInto(QByteArray& out, const Value& value);

}

}
