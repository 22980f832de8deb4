// The channel codec: values, calls and replies from a peer process.
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const Result<Value> value = codec::decode(bytes)) {
        // What was read writes bytes that read back as the same value.
        const Result<Value> again = codec::decode(codec::encode(*value));
        fuzz::require(again && *again == *value, "a decoded value round-trips");
    }
    if (const Result<MethodCall> call = codec::decodeCall(bytes)) {
        const Result<MethodCall> again = codec::decodeCall(codec::encodeCall(*call));
        fuzz::require(again && *again == *call, "a decoded call round-trips");
    }
    if (const Result<MethodReply> reply = codec::decodeReply(bytes)) {
        const Result<MethodReply> again = codec::decodeReply(codec::encodeReply(*reply));
        fuzz::require(again && *again == *reply, "a decoded reply round-trips");
    }
    return 0;
}
