/*
 * Parses a reply step by step out of one buffer, m_in: add appends to it, and takeHead and
 * takeBody strip from its front what they could read, leaving an unfinished part for the next
 * call. A caller repeats takeHead until it yields a head, passes that to startBody, and calls
 * takeBody only if startBody returned true. Body bytes that came along with the head stay in m_in,
 * so takeBody can have work before anything more is added.
 */
#include "toolkit/http_reply_reader.h"

#include <QList>
#include <algorithm>
#include <charconv>

namespace pemmo {

namespace {

// The head's text without its blank line; a failure for one that is no HTTP reply's.
Result<HttpReplyHead> headOf(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray statusLine = lines.front().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    int status = 0;
    // A partly numeric code needs no check of its own: from "20x" from_chars reads 20, which
    // status < 100 turns away, as it does "-10".
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.") || parts[1].size() != 3
        || std::from_chars(parts[1].data(), parts[1].data() + 3, status).ec != std::errc() || status < 100)
        return Result<HttpReplyHead>::failed("network", "the reply is no HTTP reply");
    HttpReplyHead head;
    head.status = status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-type") {
            head.contentType = value;
        } else if (name == "location") {
            head.location = value;
        } else if (name == "transfer-encoding") {
            // The last coding decides: "gzip, chunked" counts as chunked, "chunked, gzip" does
            // not.
            head.isChunked = value.split(',').back().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
        } else if (name == "content-length") {
            qint64 length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The number must fill the whole value, so "12a", an empty value or one past qint64
            // fails. A repeated header passes only with the same number, as two lengths would
            // leave the body's end in doubt.
            if (error != std::errc() || end != value.data() + value.size() || length < 0 || (head.length && *head.length != length))
                return Result<HttpReplyHead>::failed("network", "the reply's length is unclear");
            head.length = length;
        }
    }
    return head;
}

}

void HttpReplyReader::add(QByteArrayView bytes)
{
    m_in += bytes;
}

void HttpReplyReader::reset()
{
    *this = HttpReplyReader();
}

Result<std::optional<HttpReplyHead>> HttpReplyReader::takeHead()
{
    for (;;) {
        qsizetype headEnd = m_in.indexOf("\r\n\r\n");
        qsizetype blank = 4;
        // Lines may end in a bare newline. The earlier blank line wins, because a "\n\n" further
        // on can belong to body bytes already received.
        if (const qsizetype bare = m_in.indexOf("\n\n"); bare >= 0 && (headEnd < 0 || bare < headEnd)) {
            headEnd = bare;
            blank = 2;
        }
        // Without a blank line everything waiting counts as head; with one, only what stands
        // before it.
        if ((headEnd < 0 ? m_in.size() : headEnd) > maxHeadBytes)
            return Failure { "tooLarge", "the reply's head is too large" };
        if (headEnd < 0)
            return std::optional<HttpReplyHead>();
        Result<HttpReplyHead> head = headOf(m_in.left(headEnd));
        m_in.remove(0, headEnd + blank);
        if (!head)
            return head.failure();
        // An interim reply; the real one follows, unless the server only stalls.
        if (head->status < 200) {
            // The count lasts across calls until reset; the ninth interim reply fails.
            if (++m_interim > maxInterimReplies)
                return Failure { "network", "the reply never comes past its interim replies" };
            continue;
        }
        return std::optional<HttpReplyHead>(std::move(*head));
    }
}

bool HttpReplyReader::startBody(const HttpReplyHead& head, const QByteArray& method)
{
    // Order matters: a reply to HEAD, a 204 or a 304 has no body even if its headers declare one,
    // and chunked outranks a declared length.
    m_framing = method == "HEAD" || head.status == 204 || head.status == 304 ? Framing::none
        : head.isChunked                                                     ? Framing::chunked
        : head.length                                                        ? Framing::length
                                                                             : Framing::untilClose;
    m_left = head.length.value_or(0);
    m_chunk = Chunk::size;
    // takeBody loops only while bytes wait, so it would never report a body of length 0 as whole.
    if (m_framing == Framing::length && m_left == 0)
        m_framing = Framing::none;
    return m_framing != Framing::none;
}

Result<HttpBodyPiece> HttpReplyReader::takeBody()
{
    HttpBodyPiece piece;
    // Bytes after a whole body stay in m_in. Chunked "4\r\nWiki\r\n0\r\n\r\n" goes through size
    // (m_left 4), data, dataEnd, size (0) and trailer, whose empty line ends the body.
    while (!m_in.isEmpty() && !piece.isWhole) {
        if (m_framing == Framing::untilClose || (m_framing == Framing::chunked && m_chunk == Chunk::data)
            || m_framing == Framing::length) {
            const qsizetype size = m_framing == Framing::untilClose ? m_in.size() : static_cast<qsizetype>(std::min<qint64>(m_left, m_in.size()));
            piece.bytes += QByteArrayView(m_in).first(size);
            m_in.remove(0, size);
            m_left -= size;
            // Chunked bodies end in their trailer instead, and untilClose never sets isWhole:
            // there the connection's close is the end.
            piece.isWhole = m_framing == Framing::length && m_left == 0;
            if (m_framing == Framing::chunked && m_left == 0)
                m_chunk = Chunk::dataEnd;
            continue;
        }
        // A chunk's size line, the end of its data, or a line of the trailer.
        const qsizetype newline = m_in.indexOf('\n');
        // A partial line waits in m_in for the next call, and the data gathered so far is still
        // returned.
        if (newline < 0) {
            if (m_in.size() > maxLineBytes)
                return Failure { "network", "a chunk's line is too long" };
            break;
        }
        const QByteArray line = m_in.left(newline).trimmed();
        m_in.remove(0, newline + 1);
        switch (m_chunk) {
        case Chunk::size: {
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
            qint64 size = 0;
            const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            // from_chars takes a minus sign, which no chunk size has.
            if (digits.isEmpty() || digits.size() > 15 || error != std::errc() || last != digits.data() + digits.size() || size < 0)
                return Failure { "network", "a chunk's size is no number" };
            m_left = size;
            m_chunk = size == 0 ? Chunk::trailer : Chunk::data;
            m_trailerBytes = 0;
            break;
        }
        case Chunk::dataEnd:
            if (!line.isEmpty())
                return Failure { "network", "a chunk does not end where it said" };
            m_chunk = Chunk::size;
            break;
        case Chunk::trailer:
            piece.isWhole = line.isEmpty();
            m_trailerBytes += line.size();
            if (m_trailerBytes > maxHeadBytes)
                return Failure { "tooLarge", "the reply's trailer is too large" };
            break;
        case Chunk::data:
            break;
        }
    }
    return piece;
}

}
