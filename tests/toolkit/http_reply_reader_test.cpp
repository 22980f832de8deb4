/*
 * Feeds raw HTTP replies to HttpReplyReader and compares the outcome with a table. The read helper
 * plays the caller: it adds bytes, asks for the head until one is complete, starts the body once,
 * then takes body bytes until the reply is whole or fails. Each reply is cut into pieces of
 * several sizes, since the outcome must not depend on how the bytes arrive.
 */
#include "toolkit/http_reply_reader.h"

#include <gtest/gtest.h>
#include <string>

namespace pemmo {
namespace {

// What a reply read whole says: its status and body, or the failure's code.
struct Outcome {
    // Stays 0 when the head itself fails, so the table tells a bad head (0) from a bad body (200).
    int status = 0;
    std::string body;
    bool isWhole = false;
    std::string failure;
};

// Reads `reply` as it would come in pieces of `pieceBytes`.
Outcome read(const std::string& reply, qsizetype pieceBytes)
{
    HttpReplyReader reader;
    Outcome outcome;
    bool hasHead = false;
    for (qsizetype at = 0; at < static_cast<qsizetype>(reply.size()) && !outcome.isWhole; at += pieceBytes) {
        reader.add(QByteArrayView(reply).sliced(at, std::min<qsizetype>(pieceBytes, static_cast<qsizetype>(reply.size()) - at)));
        if (!hasHead) {
            auto head = reader.takeHead();
            if (!head) {
                outcome.failure = head.failure().code;
                return outcome;
            }
            // A good result holding an empty optional means that the head has not ended yet, so
            // more bytes are needed.
            if (!head->has_value())
                continue;
            hasHead = true;
            outcome.status = (*head)->status;
            // False means that this reply has no body. The 204 case is whole at once, despite its
            // Content-Length of 5.
            if (!reader.startBody(**head, "GET")) {
                outcome.isWhole = true;
                return outcome;
            }
        }
        // Runs in the same round as the head, because the piece that ends the head may carry body
        // bytes too. With the largest piece size there is no later round to take them in.
        auto piece = reader.takeBody();
        if (!piece) {
            outcome.failure = piece.failure().code;
            return outcome;
        }
        outcome.body += piece->bytes.toStdString();
        outcome.isWhole = piece->isWhole;
    }
    return outcome;
}

TEST(HttpReplyReader, ReadsEachFramingAndRefusesWhatNoServerSends)
{
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    std::string endlessInterim;
    // The <= makes one interim reply more than the reader accepts.
    for (int i = 0; i <= HttpReplyReader::maxInterimReplies; ++i)
        endlessInterim += interim;
    struct Case {
        const char* name;
        std::string reply;
        Outcome expected;
    };
    // In the chunked case "5;x=1" is a size of 5 with an extension; "hello" and "!" are joined,
    // the chunk of size 0 ends the body and the trailer line after it stays out.
    const Case cases[] = {
        { "by length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", { 200, "hello", true, "" } },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\nA: b\r\n\r\n",
            { 200, "hello!", true, "" } },
        { "no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", { 204, "", true, "" } },
        { "after interim replies", interim + interim + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", { 200, "ok", true, "" } },
        { "interim replies without end", endlessInterim + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            { 0, "", false, "network" } },
        { "negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\n\r\n0\r\n\r\n",
            { 200, "", false, "network" } },
        { "negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", { 0, "", false, "network" } },
        { "two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", { 0, "", false, "network" } },
        { "no HTTP", "SSH-2.0-OpenSSH\r\n\r\n", { 0, "", false, "network" } },
        { "head past its bound", "HTTP/1.1 200 OK\r\nX: " + std::string(HttpReplyReader::maxHeadBytes, 'a'), { 0, "", false, "tooLarge" } },
    };
    for (const Case& c : cases) {
        for (const qsizetype pieceBytes : { qsizetype { 1 }, qsizetype { 7 }, qsizetype { 1 << 20 } }) {
            // Byte by byte, a long head is searched for its end once per byte.
            if (pieceBytes == 1 && c.reply.size() > 4096)
                continue;
            const Outcome got = read(c.reply, pieceBytes);
            EXPECT_EQ(got.failure, c.expected.failure) << c.name << " in pieces of " << pieceBytes;
            EXPECT_EQ(got.status, c.expected.status) << c.name << " in pieces of " << pieceBytes;
            EXPECT_EQ(got.body, c.expected.body) << c.name << " in pieces of " << pieceBytes;
            EXPECT_EQ(got.isWhole, c.expected.isWhole) << c.name << " in pieces of " << pieceBytes;
        }
    }
}

}
}
