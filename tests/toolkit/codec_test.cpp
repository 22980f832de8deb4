/*
 * Checks the codec by encoding values, calls and replies and decoding them again, then by feeding
 * it handmade or damaged bytes. Decoding returns a Result, so the tests assert success before they
 * read the value, and bad input has to come back as a failure.
 */
#include "toolkit/codec.h"

#include <gtest/gtest.h>
#include <limits>

namespace pemmo {
namespace {

TEST(Codec, RoundTripsEveryKind)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The values sit at the edges of each kind: both integer limits, negative zero, empty
    // containers and nested ones. The texts of 300 and 70000 bytes have lengths that no longer fit
    // in one byte and in two bytes.
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(0),
        Value(-0.0),
        Value(3.25),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value(inf),
        Value(-inf),
        Value(""),
        Value("Grüße, 🐾 ペット"),
        Value(std::string(300, 'x')),
        Value(std::string(70000, 'y')),
        Value(Bytes {}),
        Value(Bytes { 0, 255, 7 }),
        Value(Float32s {}),
        Value(Float32s { 0.5f, -1.0f, std::numeric_limits<float>::infinity() }),
        Value(Float32s { std::numeric_limits<float>::quiet_NaN(), 2.0f }),
        Value(ValueList {}),
        Value(ValueMap {}),
        Value(ValueList { 1, "two", ValueList { ValueMap { { "k", nullptr } } } }),
        Value(ValueMap { { "z", 1 }, { "a", ValueMap { { "inner", ValueList { 2.5 } } } } }),
    };
    for (const Value& value : cases) {
        const Result<Value> decoded = codec::decode(codec::encode(value));
        ASSERT_TRUE(decoded) << value.debugText() << ": " << decoded.failure().message;
        // The cases include NaN, both as a double and inside Float32s, so this passes only if
        // Value's comparison treats two NaNs as equal, unlike plain floating point.
        EXPECT_EQ(*decoded, value) << value.debugText();
        // Checked separately, so that a change of kind is caught even if the two values compare as
        // equal.
        EXPECT_EQ(decoded->kind(), value.kind());
    }
}

TEST(Codec, KeepsMapOrderAndIntVersusDouble)
{
    const Value map = ValueMap { { "b", 1 }, { "a", 1.0 } };
    const Result<Value> decoded = codec::decode(codec::encode(map));
    ASSERT_TRUE(decoded);
    auto it = decoded->asMap()->begin();
    EXPECT_EQ(it->first, "b");
    EXPECT_TRUE(it->second.isInt());
    ++it;
    EXPECT_EQ(it->first, "a");
    EXPECT_TRUE(it->second.isDouble());
}

// The byte array is given its length of 35 because it holds zero bytes, at which a plain C string
// would end. The key b keeps its place ahead of a but takes the later value 3.
TEST(Codec, RepeatedMapKeysKeepTheirFirstPlaceAndLastValue)
{
    // {"b": 1, "a": 2, "b": 3} as a sender that repeats a key writes it.
    const QByteArray bytes("\x09\x03" "\x01" "b" "\x03\x01\0\0\0\0\0\0\0"
                           "\x01" "a" "\x03\x02\0\0\0\0\0\0\0"
                           "\x01" "b" "\x03\x03\0\0\0\0\0\0\0", 35);
    const Result<Value> decoded = codec::decode(bytes);
    ASSERT_TRUE(decoded) << decoded.failure().message;
    EXPECT_EQ(decoded->debugText(), R"({"b": 3, "a": 2})");
}

TEST(Codec, LargeMapsRoundTripAndCompareWhateverTheirOrder)
{
    ValueMap::Entries forward;
    ValueMap::Entries backward;
    constexpr int keys = 40'000;
    for (int i = 0; i < keys; ++i) {
        forward.emplace_back("k" + std::to_string(i), i);
        // Holds the same pairs as forward in reverse, from k39999 down to k0, so the two maps
        // differ only in order.
        backward.emplace_back("k" + std::to_string(keys - 1 - i), keys - 1 - i);
    }
    const Value map = ValueMap::fromEntries(forward);
    const Result<Value> decoded = codec::decode(codec::encode(map));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->asMap()->size(), std::size_t { keys });
    EXPECT_EQ(decoded->asMap()->begin()->first, "k0");
    EXPECT_EQ(*decoded, Value(ValueMap::fromEntries(backward)));
    // The last entry is k0 with the value 0, so a single wrong value among 40,000 must be enough
    // to make the maps unequal.
    backward.back().second = -1;
    EXPECT_NE(*decoded, Value(ValueMap::fromEntries(backward)));
}

TEST(Codec, RejectsTruncatedAndGarbageInput)
{
    const QByteArray whole = codec::encode(ValueMap { { "list", ValueList { "abc", 12, Float32s { 1, 2 } } } });
    // Tries each proper prefix, from the empty message up to one byte short of the whole.
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(codec::decode(whole.left(cut))) << "cut at " << cut;

    const QByteArray garbage[] = {
        QByteArray("\x0a", 1),                    // unknown tag
        QByteArray("\x00\x00", 2),                // trailing bytes
        QByteArray("\x08\xff\xff\xff\xff\x7f", 6), // a list claiming four billion items
        QByteArray("\x07\xfe\xff\xff", 4),         // float32s longer than the message
        QByteArray("\x05\x05" "ab", 4),            // text longer than the message
        QByteArray(100000, '\x08'),               // nesting far too deep
    };
    // A failure prints just the first eight bytes, since one of the entries is 100,000 bytes long.
    for (const QByteArray& bytes : garbage)
        EXPECT_FALSE(codec::decode(bytes)) << bytes.left(8).toHex().constData();
}

TEST(Codec, MethodCallsAndReplies)
{
    const MethodCall call { "musicState", ValueMap { { "x", 1.5 } } };
    const Result<MethodCall> decodedCall = codec::decodeCall(codec::encodeCall(call));
    ASSERT_TRUE(decodedCall);
    EXPECT_EQ(*decodedCall, call);

    const MethodReply replies[] = {
        MethodReply::success(ValueList { true }),
        MethodReply::success({}),
        MethodReply::error("denied", "no access", ValueMap { { "why", "x" } }),
        MethodReply::notImplemented(),
    };
    for (const MethodReply& reply : replies) {
        const Result<MethodReply> decoded = codec::decodeReply(codec::encodeReply(reply));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, reply);
    }
    // An empty message means not implemented, so a success without a value must encode to at least
    // one byte, or the loop above could not tell the two apart.
    EXPECT_TRUE(codec::encodeReply(MethodReply::notImplemented()).isEmpty());
    EXPECT_FALSE(codec::decodeReply(QByteArray("\x07", 1)));
    EXPECT_FALSE(codec::decodeCall(QByteArray("\x09" "abc", 4)));
}

}
}
