#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace pemmo {

// What a reply's head says that an exchange reads.
struct HttpReplyHead {
    int status = 0;
    // The "Content-Type" header as sent; empty when there was none.
    QByteArray contentType;
    QByteArray location;
    // The declared "Content-Length", when there was one.
    std::optional<qint64> length;
    bool isChunked = false;

    bool operator==(const HttpReplyHead&) const = default;
};

// A piece of a reply's body, and whether the body ended with it.
struct HttpBodyPiece {
    QByteArray bytes;
    bool isWhole = false;

    bool operator==(const HttpBodyPiece&) const = default;
};

// Reads one HTTP/1.1 reply from a connection's bytes as they come, without the
// connection: every part from outside is bounded before it is kept (the head, the
// interim replies before it, a chunk's size line and the trailer). Failures carry the
// code "tooLarge" for a part past its bound, "network" for anything else that is no
// HTTP reply's.
class HttpReplyReader {
public:
    // A head longer than this is no service's: real ones send a few hundred bytes.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    // Interim (1xx) replies taken before the final one: a server sends one or two.
    static constexpr int maxInterimReplies = 8;
    // A chunk's size line or a trailer line longer than this is no server's.
    static constexpr qsizetype maxLineBytes = 1024;

    // Bytes as they came off the connection; what waits untaken is the caller's to bound.
    void add(QByteArrayView bytes);
    // Starts a new reply, as on a new connection: nothing read is kept.
    void reset();
    // Bytes added and not yet taken.
    [[nodiscard]] qsizetype untaken() const { return m_in.size(); }

    // The final reply's head once it is whole, interim replies skipped; nothing while
    // more is needed.
    [[nodiscard]] Result<std::optional<HttpReplyHead>> takeHead();
    // Reads the body as `head` frames it, for a request with `method`; false when it has
    // none (its end is then the head's).
    bool startBody(const HttpReplyHead& head, const QByteArray& method);
    // Whether the body lasts until the connection closes.
    [[nodiscard]] bool endsAtClose() const { return m_framing == Framing::untilClose; }
    // What the bytes added so far bring of the body: all of it that is in, as one piece.
    [[nodiscard]] Result<HttpBodyPiece> takeBody();

private:
    enum class Framing : std::uint8_t { none, length, chunked, untilClose };
    enum class Chunk : std::uint8_t { size, data, dataEnd, trailer };

    QByteArray m_in;
    int m_interim = 0;
    Framing m_framing = Framing::none;
    Chunk m_chunk = Chunk::size;
    qint64 m_left = 0;
    qsizetype m_trailerBytes = 0;
};

}
