/*
 * Drives the frame codec without a socket: frames are encoded or built by hand, appended to a
 * FrameReader as bytes, and taken out again with next(). That call has three outcomes which the
 * tests tell apart: a frame, an empty optional when more bytes are needed, and a failure when the
 * bytes cannot be a frame.
 */
#include "toolkit/socket_frame.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Lowest byte first, so 9 becomes 09 00 00 00. The hand-built frames use it for their length,
// their number and the size of their channel name.
QByteArray le32(std::uint32_t value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

TEST(FrameReader, TakesWholeFramesFromAnyPieces)
{
    // The edges of the format: an empty channel and payload, a payload with control bytes, the
    // largest 32-bit number, a name that is not ASCII, and a payload longer than 65535 bytes.
    const Frame frames[] = {
        { FrameKind::call, 1, "pet/desk", QByteArray("\x07\x03hey", 5) },
        { FrameKind::reply, 1, {}, {} },
        { FrameKind::control, 0, {}, "raise" },
        { FrameKind::call, 0xffffffffu, "ä/ö", QByteArray(70000, 'z') },
    };
    QByteArray stream;
    for (const Frame& frame : frames)
        stream += frame::encode(frame);

    // One byte at a time splits each length field, 4096 splits the large payload, and the last
    // size hands over the whole stream at once.
    for (const qsizetype piece : { qsizetype { 1 }, qsizetype { 3 }, qsizetype { 4096 }, stream.size() }) {
        FrameReader reader;
        std::vector<Frame> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            // One piece can complete several frames, so the reader is drained until it has no
            // whole frame left.
            for (;;) {
                Result<std::optional<Frame>> next = reader.next();
                ASSERT_TRUE(next.isOk()) << next.failure().message;
                if (!next.value())
                    break;
                got.push_back(*next.value());
            }
        }
        ASSERT_EQ(got.size(), std::size(frames)) << "piece " << piece;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], frames[i]) << "piece " << piece << " frame " << i;
        EXPECT_EQ(reader.bufferedBytes(), 0u);
    }
}

TEST(FrameReader, RejectsMalformedFramesForGood)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The length counts what follows it: 9 is one kind byte and two 4-byte fields. In the last
    // case 12 leaves 3 bytes for a channel name that claims 4. The two oversize cases hold a
    // length and nothing more, so they must be refused before a body arrives.
    const Case cases[] = {
        { "unknown kind", le32(9) + QByteArray(1, '\x09') + le32(1) + le32(0) },
        { "absurd length", le32(frame::maxLength + 1) },
        { "sixteen MiB, far past any message we send", le32(16u << 20) },
        { "length shorter than the header", le32(3) + QByteArray(3, '\0') },
        { "channel past the frame", le32(12) + QByteArray(1, '\0') + le32(1) + le32(4) + "abc" },
    };
    for (const Case& c : cases) {
        FrameReader reader;
        reader.append(c.bytes);
        const Result<std::optional<Frame>> next = reader.next();
        ASSERT_FALSE(next.isOk()) << c.what;
        EXPECT_EQ(next.failure().code, "malformed") << c.what;
        // A good frame after garbage is not trusted: the stream has lost its place.
        reader.append(frame::encode({ FrameKind::control, 0, {}, "raise" }));
        EXPECT_FALSE(reader.next().isOk()) << c.what;
    }
}

TEST(FrameReader, WaitsForATruncatedFrame)
{
    const QByteArray whole = frame::encode({ FrameKind::call, 5, "a", "payload" });
    FrameReader reader;
    reader.append(whole.left(whole.size() - 1));
    const Result<std::optional<Frame>> partial = reader.next();
    // A missing last byte is not an error: the reader answers with an empty optional and keeps
    // what it has for the next append.
    ASSERT_TRUE(partial.isOk());
    EXPECT_FALSE(partial.value().has_value());
    reader.append(whole.right(1));
    const Result<std::optional<Frame>> full = reader.next();
    ASSERT_TRUE(full.isOk());
    ASSERT_TRUE(full.value().has_value());
    EXPECT_EQ(full.value()->payload, "payload");
}

}
}
