// A reply off the network, in pieces as it comes, through the reader the pet's HTTP
// exchange reads replies with: the head, then the body as the head frames it. Every
// byte that came is taken as head or framing, handed over as body, or still waits.
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/http_reply_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using pemmo::HttpReplyReader;
    using pemmo::fuzz::require;
    HttpReplyReader reader;
    std::optional<pemmo::HttpReplyHead> head;
    qint64 cameAfterHead = 0;
    qint64 body = 0;
    pemmo::fuzz::inPieces(data, size, [&](const QByteArray& bytes) {
        reader.add(bytes);
        if (!head) {
            auto taken = reader.takeHead();
            if (!taken)
                return false;
            if (!taken->has_value()) {
                require(reader.untaken() <= HttpReplyReader::maxHeadBytes, "a head keeps no more than its bound");
                return true;
            }
            head = std::move(**taken);
            require(head->status >= 200 && head->status <= 999, "the final reply's status is no interim one");
            require(!head->length || *head->length >= 0, "a declared length is no negative one");
            cameAfterHead = reader.untaken();
            if (!reader.startBody(*head, "GET"))
                return false;
        } else {
            cameAfterHead += bytes.size();
        }
        auto piece = reader.takeBody();
        if (!piece)
            return false;
        body += piece->bytes.size();
        require(body + reader.untaken() <= cameAfterHead, "the body is made of bytes that came after the head");
        if (head->length && !head->isChunked)
            require(body <= *head->length, "a body by length is no longer than declared");
        if (piece->isWhole && head->length && !head->isChunked)
            require(body == *head->length, "a body by length ends at its length");
        return !piece->isWhole;
    });
    return 0;
}
