#pragma once

#include "toolkit/gif_writer.h"

namespace pemmo {

// The GIF writer's encoder, built as a module of its own (gifModule), so its library is
// loaded at the first clip written, not by every pet.
class GifEncoder {
public:
    virtual ~GifEncoder() = default;

    // As writeLoopingGif (gif_writer.h).
    virtual Result<QByteArray> write(std::span<const QByteArray> rgbaFrames, const GifLook& look) = 0;
};

// The module's file, and its one entry point: a function that makes an encoder, which the
// caller owns.
inline constexpr char gifModule[] = "pemmo-gif.so";
inline constexpr char gifEntry[] = "pemmoMakeGifEncoder";
using MakeGifEncoder = GifEncoder* (*)();

}
