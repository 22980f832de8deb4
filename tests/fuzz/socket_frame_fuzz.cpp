// Frames of the local socket between engine processes, arriving in pieces.
#include "tests/fuzz/fuzz_check.h"
#include "toolkit/socket_frame.h"

#include <cstddef>
#include <cstdint>

// Feeds the input piece by piece to one reader, which keeps its state between pieces, and requires
// each frame it yields to encode and decode to an equal one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pemmo;
    FrameReader reader;
    fuzz::inPieces(data, size, [&](const QByteArray& piece) {
        reader.append(piece);
        // One piece may complete several frames, so they are taken until none is ready or reading
        // fails.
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
        return true;
    });
    return 0;
}
