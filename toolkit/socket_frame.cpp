/*
 * Turns frames into bytes and cuts them back out of a stream. encode writes the layout that
 * FrameReader::next parses, so the two must change together. Bytes go in through append and gather
 * in one buffer, with an offset marking how far next has consumed it. The first malformed frame is
 * remembered and ends the reading for good.
 */
#include "toolkit/socket_frame.h"

#include <algorithm>

namespace pemmo {

namespace {

void appendUint32(QByteArray& out, std::uint32_t value)
{
    // Shifting fixes the byte order whatever the machine's own is: 300 becomes 2c 01 00 00.
    const char bytes[4] = {
        static_cast<char>(value & 0xff),
        static_cast<char>((value >> 8) & 0xff),
        static_cast<char>((value >> 16) & 0xff),
        static_cast<char>((value >> 24) & 0xff),
    };
    out.append(bytes, 4);
}

std::uint32_t readUint32(const char* at)
{
    // Goes through unsigned char because a plain char of 0x80 or more may be negative and would
    // spread ones over the higher bytes.
    const auto byte = [at](int i) { return std::uint32_t { static_cast<unsigned char>(at[i]) }; };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

std::optional<FrameKind> frameKindFrom(std::uint8_t byte)
{
    // The byte is compared with the known kinds rather than cast, so no FrameKind holds an unnamed
    // value. A new kind has to be added here too.
    constexpr FrameKind kinds[] = { FrameKind::call, FrameKind::reply, FrameKind::control };
    for (const FrameKind kind : kinds) {
        if (static_cast<std::uint8_t>(kind) == byte)
            return kind;
    }
    return std::nullopt;
}

}

QByteArray frame::encode(const Frame& frame)
{
    // Does not count its own four bytes. A two-byte channel with a three-byte payload gives 9 + 2
    // + 3 = 14, and 18 bytes are written.
    const std::size_t length = headerSize + frame.channel.size() + static_cast<std::size_t>(frame.payload.size());
    Q_ASSERT(length <= maxLength);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(4 + length));
    appendUint32(out, static_cast<std::uint32_t>(length));
    out.append(static_cast<char>(frame.kind));
    appendUint32(out, frame.callId);
    appendUint32(out, static_cast<std::uint32_t>(frame.channel.size()));
    out.append(frame.channel.data(), static_cast<qsizetype>(frame.channel.size()));
    out.append(frame.payload);
    return out;
}

FrameReader::FrameReader(std::uint32_t maxLength)
    : m_maxLength(std::min(maxLength, frame::maxLength))
{
}

void FrameReader::append(const QByteArray& bytes)
{
    if (!m_failure)
        m_buffer.append(bytes);
}

Result<std::optional<Frame>> FrameReader::next()
{
    if (m_failure)
        return *m_failure;
    const auto fail = [this](std::string message) -> Result<std::optional<Frame>> {
        // Stored so that every later call returns the same failure, while append drops whatever
        // still arrives.
        m_failure = Failure { "malformed", std::move(message) };
        m_buffer.clear();
        m_offset = 0;
        return *m_failure;
    };

    const std::size_t available = bufferedBytes();
    const char* const start = m_buffer.constData() + m_offset;
    if (available < 4)
        return std::optional<Frame> {};
    const std::uint32_t length = readUint32(start);
    // Judged from the four length bytes alone, before any waiting, so an oversized frame is never
    // gathered.
    if (length > m_maxLength)
        return fail("a frame of " + std::to_string(length) + " bytes is over the limit");
    // The reads of the kind, call id and channel length below, and the subtraction of headerSize,
    // rely on this minimum.
    if (length < frame::headerSize)
        return fail("a frame of " + std::to_string(length) + " bytes is too short for its header");
    if (available < 4 + std::size_t { length }) {
        // Wait for the rest; drop what earlier frames used so the buffer does not grow forever.
        if (m_offset > 0) {
            // This moves the buffer's bytes, so `start` must not be used after it.
            m_buffer.remove(0, static_cast<qsizetype>(m_offset));
            m_offset = 0;
        }
        return std::optional<Frame> {};
    }

    const char* const body = start + 4;
    const std::optional<FrameKind> kind = frameKindFrom(static_cast<std::uint8_t>(body[0]));
    if (!kind)
        return fail("unknown frame kind " + std::to_string(static_cast<unsigned char>(body[0])));
    const std::uint32_t channelLength = readUint32(body + 5);
    // Compared with what is left after the header instead of adding to channelLength, since a sum
    // near the top of 32 bits would wrap.
    if (channelLength > length - frame::headerSize)
        return fail("a channel name of " + std::to_string(channelLength) + " bytes runs past its frame");

    Frame frame;
    frame.kind = *kind;
    frame.callId = readUint32(body + 1);
    frame.channel.assign(body + frame::headerSize, channelLength);
    const std::size_t payloadStart = frame::headerSize + channelLength;
    frame.payload = QByteArray(body + payloadStart, static_cast<qsizetype>(length - payloadStart));
    // Only the offset moves, so several frames from one read are taken without shifting the rest
    // each time.
    m_offset += 4 + std::size_t { length };
    if (m_offset == static_cast<std::size_t>(m_buffer.size())) {
        m_buffer.clear();
        m_offset = 0;
    }
    return std::optional<Frame> { std::move(frame) };
}

}
