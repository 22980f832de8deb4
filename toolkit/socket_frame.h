#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

enum class FrameKind : std::uint8_t { call, reply, control };

// One message between two engine processes. On the wire: the length of what follows
// (uint32 LE), the kind (one byte), the call id (uint32 LE), the channel name's length
// (uint32 LE) and bytes, then the payload up to the end of the frame.
struct Frame {
    FrameKind kind = FrameKind::call;
    // 0 on a call that wants no reply, and on control frames.
    std::uint32_t callId = 0;
    // Empty on replies and control frames.
    std::string channel;
    // An encoded call or reply, or a control command's text.
    QByteArray payload;

    bool operator==(const Frame&) const = default;
};

namespace frame {

// Bytes of a frame after its length field, before the channel name.
inline constexpr std::uint32_t headerSize = 1 + 4 + 4;
// A frame longer than this is garbage, not a message. The largest we send is the
// PCM of one utterance (about a second of float samples at 22050 Hz, under 100 KiB);
// the cap leaves room for some 45 seconds of it.
inline constexpr std::uint32_t maxLength = 4u * 1024u * 1024u;

QByteArray encode(const Frame& frame);

}

// Cuts whole frames off a byte stream that arrives in arbitrary pieces.
class FrameReader {
public:
    // Frames longer than `maxLength` (at most frame::maxLength) make the stream malformed,
    // so the reader never holds more than one such frame.
    explicit FrameReader(std::uint32_t maxLength = frame::maxLength);

    void append(const QByteArray& bytes);

    // The next whole frame, nothing while it is still incomplete, or a failure once the
    // stream is malformed (the reader then stays failed: the stream cannot be resynchronised).
    [[nodiscard]] Result<std::optional<Frame>> next();

    std::size_t bufferedBytes() const { return static_cast<std::size_t>(m_buffer.size()) - m_offset; }

private:
    std::uint32_t m_maxLength;
    QByteArray m_buffer;
    std::size_t m_offset = 0;
    std::optional<Failure> m_failure;
};

}
