// Frames of the local socket between engine processes, arriving in pieces.
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/socket_frame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    if (size == 0)
        return 0;
    // The first byte picks the size of the pieces the stream arrives in.
    const std::size_t piece = std::size_t { data[0] } + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    FrameReader reader;
    for (std::size_t at = 0; at < length; at += piece) {
        reader.append(QByteArray(bytes + at, static_cast<qsizetype>(std::min(piece, length - at))));
        while (true) {
            const Result<std::optional<Frame>> next = reader.next();
            if (!next || !next->has_value())
                break;
            const Frame& frame = **next;
            FrameReader again;
            again.append(frame::encode(frame));
            const Result<std::optional<Frame>> reread = again.next();
            fuzz::require(reread && reread->has_value() && **reread == frame, "a frame round-trips");
        }
    }
    return 0;
}
