/*
 * Turns values, method calls and replies into bytes and back. Encoding appends to a QByteArray and
 * recurses through lists and maps. Decoding walks the bytes once with a Reader whose first failure
 * sticks, so the decoders read on without checking every step, and finish() turns the outcome into
 * a Result. The two directions mirror each other: a new kind or a changed layout has to be made in
 * encodeInto and readValue alike.
 */
#include "toolkit/codec.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace pemmo::codec {

namespace {

// These numbers are the wire format, so renumbering one makes messages from the other numbering
// unreadable.
enum Tag : std::uint8_t {
    tagNull = 0,
    tagTrue = 1,
    tagFalse = 2,
    tagInt = 3,
    tagDouble = 4,
    tagText = 5,
    tagBytes = 6,
    tagFloat32s = 7,
    tagList = 8,
    tagMap = 9,
};

enum ReplyTag : std::uint8_t {
    replySuccess = 0,
    replyError = 1,
};

// Deeper nesting than this is refused, so hostile input cannot exhaust the stack.
constexpr int maxDepth = 128;

template<typename T>
void appendLittle(QByteArray& out, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian(value, buffer);
    out.append(buffer, sizeof(T));
}

// A first byte below 254 is the size itself; 254 and 255 announce 2 or 4 more bytes. So 253 is FD,
// 254 is FE FE 00 and 65536 is FF 00 00 01 00.
void appendSize(QByteArray& out, std::size_t size)
{
    if (size < 254) {
        out.append(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        out.append(static_cast<char>(254));
        appendLittle(out, static_cast<std::uint16_t>(size));
    } else {
        out.append(static_cast<char>(255));
        appendLittle(out, static_cast<std::uint32_t>(size));
    }
}

void appendText(QByteArray& out, const std::string& text)
{
    appendSize(out, text.size());
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads from a buffer without ever leaving it; the first failure sticks.
class Reader {
public:
    // Keeps a pointer into the array without copying it, so the array must outlive the reader
    // unchanged.
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.constData()))
        , m_size(static_cast<std::size_t>(bytes.size()))
    {
    }

    bool atEnd() const { return m_offset == m_size; }
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Later failures tend to follow from the first, so only the first message is kept, with the
    // offset reached by then.
    void fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message) + " at byte " + std::to_string(m_offset);
    }

    bool has(std::size_t count)
    {
        if (failed())
            return false;
        if (m_size - m_offset < count) {
            fail("truncated message");
            return false;
        }
        return true;
    }

    // Gives 0 on failure, which is also a valid tag and size, so only failed() tells the two
    // apart.
    std::uint8_t byte()
    {
        if (!has(1))
            return 0;
        return m_data[m_offset++];
    }

    template<typename T>
    T little()
    {
        if (!has(sizeof(T)))
            return T {};
        const T value = qFromLittleEndian<T>(m_data + m_offset);
        m_offset += sizeof(T);
        return value;
    }

    // Reverses appendSize, but does not insist on the shortest form: FE 05 00 also reads as 5.
    std::size_t size()
    {
        const std::uint8_t first = byte();
        if (first < 254)
            return first;
        if (first == 254)
            return little<std::uint16_t>();
        return little<std::uint32_t>();
    }

    // A count of items that each take at least minBytes; refused when the
    // message cannot hold that many, so no huge reservation is ever made.
    std::size_t count(std::size_t minBytes)
    {
        const std::size_t n = size();
        // Dividing avoids the overflow that n * minBytes could meet. With 10 bytes left and
        // minBytes 4 the limit is 2, so a count of 3 is refused.
        if (!failed() && n > (m_size - m_offset) / minBytes) {
            fail("count exceeds message");
            return 0;
        }
        return failed() ? 0 : n;
    }

    // How many of `count` items of type T to reserve: never more than the bytes
    // left in the message could make room for, so a short message cannot ask for
    // a huge reservation; a list that really is that long grows as it is read.
    template<typename T>
    std::size_t reservable(std::size_t count) const
    {
        return std::min(count, (m_size - m_offset) / sizeof(T));
    }

    std::string text()
    {
        const std::size_t n = size();
        if (!has(n))
            return {};
        std::string out(reinterpret_cast<const char*>(m_data + m_offset), n);
        m_offset += n;
        return out;
    }

    // Returns a pointer into the message itself. Null means failure only: taking 0 bytes still
    // gives the current position.
    const std::uint8_t* take(std::size_t n)
    {
        if (!has(n))
            return nullptr;
        const std::uint8_t* start = m_data + m_offset;
        m_offset += n;
        return start;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    std::string m_error;
};

// Reads one value, tag first, and calls itself for list items and map values one level deeper. The
// outermost value has depth 0, so a value inside 128 containers is still read and one inside 129
// is refused. After a failure the result may be null or half filled; finish() drops it.
Value readValue(Reader& in, int depth)
{
    if (depth > maxDepth) {
        in.fail("nesting too deep");
        return {};
    }
    const std::uint8_t tag = in.byte();
    if (in.failed())
        return {};
    switch (tag) {
    case tagNull:
        return {};
    case tagTrue:
        return true;
    case tagFalse:
        return false;
    case tagInt:
        return in.little<std::int64_t>();
    case tagDouble: {
        // Read as an integer to settle the byte order; memcpy then reinterprets the bits without
        // breaking the aliasing rules.
        const std::uint64_t bits = in.little<std::uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case tagText:
        return in.text();
    case tagBytes: {
        const std::size_t n = in.size();
        const std::uint8_t* start = in.take(n);
        // Tests the pointer rather than n, since an empty byte string is a valid value and not a
        // failed read.
        return start ? Value(Bytes(start, start + n)) : Value();
    }
    case tagFloat32s: {
        // A refused count gives 0 here, yet take() still returns null because the failure sticks.
        const std::size_t n = in.count(4);
        const std::uint8_t* start = in.take(n * 4);
        if (!start)
            return {};
        Float32s samples(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(start + i * 4);
            std::memcpy(&samples[i], &bits, sizeof(float));
        }
        return samples;
    }
    case tagList: {
        const std::size_t n = in.count(1);
        ValueList list;
        list.reserve(in.reservable<Value>(n));
        // Without the failure check, a broken item would be followed by nulls appended up to the
        // full count.
        for (std::size_t i = 0; i < n && !in.failed(); ++i)
            list.push_back(readValue(in, depth + 1));
        return list;
    }
    case tagMap: {
        // The smallest entry takes two bytes: the size of an empty key and a lone tag. For a list
        // item the tag alone is enough.
        const std::size_t n = in.count(2);
        ValueMap::Entries entries;
        entries.reserve(in.reservable<ValueMap::Entry>(n));
        for (std::size_t i = 0; i < n && !in.failed(); ++i) {
            // Key and value are read in separate statements because the evaluation order of
            // function arguments is not fixed.
            std::string key = in.text();
            Value value = readValue(in, depth + 1);
            entries.emplace_back(std::move(key), std::move(value));
        }
        return ValueMap::fromEntries(std::move(entries));
    }
    default:
        in.fail("unknown type tag " + std::to_string(tag));
        return {};
    }
}

template<typename T>
Result<T> finish(Reader& in, T value)
{
    // A message must be used up exactly, so leftover bytes fail the whole decode instead of being
    // ignored.
    if (!in.failed() && !in.atEnd())
        in.fail("trailing bytes");
    if (in.failed())
        return Result<T>::failed("codec", in.error());
    return value;
}

}

void encodeInto(QByteArray& out, const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::null:
        out.append(static_cast<char>(tagNull));
        return;
    case Value::Kind::boolean:
        out.append(static_cast<char>(*value.asBool() ? tagTrue : tagFalse));
        return;
    case Value::Kind::integer:
        out.append(static_cast<char>(tagInt));
        appendLittle(out, *value.asInt());
        return;
    case Value::Kind::real: {
        out.append(static_cast<char>(tagDouble));
        const double number = *value.asNumber();
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        appendLittle(out, bits);
        return;
    }
    case Value::Kind::text:
        out.append(static_cast<char>(tagText));
        appendText(out, *value.asText());
        return;
    case Value::Kind::bytes: {
        const Bytes& bytes = *value.asBytes();
        out.append(static_cast<char>(tagBytes));
        appendSize(out, bytes.size());
        out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        return;
    }
    case Value::Kind::float32s: {
        const Float32s& samples = *value.asFloat32s();
        out.append(static_cast<char>(tagFloat32s));
        appendSize(out, samples.size());
        // Grows the buffer once and fills it in place. The cursor is taken after the resize, which
        // may move the data.
        const qsizetype start = out.size();
        out.resize(start + static_cast<qsizetype>(samples.size() * 4));
        auto* cursor = reinterpret_cast<std::uint8_t*>(out.data() + start);
        for (const float sample : samples) {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            qToLittleEndian(bits, cursor);
            cursor += 4;
        }
        return;
    }
    case Value::Kind::list:
        out.append(static_cast<char>(tagList));
        appendSize(out, value.asList()->size());
        for (const Value& item : *value.asList())
            encodeInto(out, item);
        return;
    case Value::Kind::map:
        out.append(static_cast<char>(tagMap));
        appendSize(out, value.asMap()->size());
        // Keys are written without a tag, as they are always text, and entries go out in the map's
        // iteration order.
        for (const auto& [key, item] : *value.asMap()) {
            appendText(out, key);
            encodeInto(out, item);
        }
        return;
    }
}

QByteArray encode(const Value& value)
{
    QByteArray out;
    encodeInto(out, value);
    return out;
}

Result<Value> decode(const QByteArray& bytes)
{
    Reader in(bytes);
    Value value = readValue(in, 0);
    return finish(in, std::move(value));
}

QByteArray encodeCall(const MethodCall& call)
{
    QByteArray out;
    appendText(out, call.method);
    encodeInto(out, call.arguments);
    return out;
}

// If the method name cannot be read, the arguments fail at once too and finish() reports the first
// error. The method "go" with a null argument is 02 67 6F 00.
Result<MethodCall> decodeCall(const QByteArray& bytes)
{
    Reader in(bytes);
    MethodCall call;
    call.method = in.text();
    call.arguments = readValue(in, 0);
    return finish(in, std::move(call));
}

QByteArray encodeReply(const MethodReply& reply)
{
    QByteArray out;
    switch (reply.kind) {
    case MethodReply::Kind::success:
        out.append(static_cast<char>(replySuccess));
        encodeInto(out, reply.value);
        break;
    case MethodReply::Kind::error:
        out.append(static_cast<char>(replyError));
        appendText(out, reply.code);
        appendText(out, reply.message);
        encodeInto(out, reply.details);
        break;
    // Writes nothing; the other kinds write at least their tag, so neither can be taken for this
    // one.
    case MethodReply::Kind::notImplemented:
        break;
    }
    return out;
}

Result<MethodReply> decodeReply(const QByteArray& bytes)
{
    // Tested before any read, since byte() would report an empty message as truncated.
    if (bytes.isEmpty())
        return MethodReply::notImplemented();
    Reader in(bytes);
    MethodReply reply;
    switch (in.byte()) {
    case replySuccess:
        reply.kind = MethodReply::Kind::success;
        reply.value = readValue(in, 0);
        break;
    case replyError:
        reply.kind = MethodReply::Kind::error;
        reply.code = in.text();
        reply.message = in.text();
        reply.details = readValue(in, 0);
        break;
    default:
        in.fail("unknown reply tag");
    }
    return finish(in, std::move(reply));
}

}
