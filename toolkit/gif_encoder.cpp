/*
 * Turns RGBA frames into one GIF stream in memory through giflib. The stream has a fixed order:
 * version and screen, loop extension, then for each frame its timing, its descriptor with a colour
 * table, and its rows. Each frame gets a NeuQuant of its own, which supplies both the palette and
 * the pixel indices. The output array is complete only after the file is closed, and an early
 * failure returns a Failure in its place.
 */
#include "toolkit/gif_encoder.h"

#include "toolkit/neu_quant.h"

#include <QtGlobal>
#include <gif_lib.h>

#include <memory>
#include <string>
#include <vector>

namespace pemmo {

namespace {

// The application extension that makes a viewer loop: "NETSCAPE2.0", then sub-block 1
// with a 16-bit loop count, 0 for ever.
constexpr char loopApplication[] = "NETSCAPE2.0";
constexpr GifByteType loopForever[] = { 1, 0, 0 };

// giflib calls this for its output. UserData is the array given to EGifOpen, and returning the
// full length reports that everything was written.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

Failure gifFailure(const char* step, int error)
{
    const char* reason = GifErrorString(error);
    return Failure { "gif", std::string(step) + ": " + (reason ? reason : "unknown error") };
}

// Serves the early returns, where a failure is already being reported, so the closing error is
// dropped.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

bool putLoop(GifFileType* gif)
{
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loopApplication - 1, loopApplication) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loopForever, loopForever) == GIF_OK
        && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putTiming(GifFileType* gif, int frameMs)
{
    GraphicsControlBlock control {};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    // Whole division cuts the time down: 16 ms becomes 1, shown as 10 ms, and anything under 10 ms
    // becomes 0.
    control.DelayTime = frameMs / 10;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_OK;
}

}

class LibGifEncoder final : public GifEncoder {
public:
    Result<QByteArray> write(std::span<const QByteArray> rgbaFrames, const GifLook& look) override;
};

Result<QByteArray> LibGifEncoder::write(std::span<const QByteArray> rgbaFrames, const GifLook& look)
{
    // Widened before multiplying, since 65535 x 65535 x 4 overflows an int. A 64 x 32 frame must
    // hold 8192 bytes.
    const auto frameBytes = static_cast<qsizetype>(look.width) * look.height * 4;
    if (look.width <= 0 || look.height <= 0 || look.width > 65535 || look.height > 65535 || rgbaFrames.empty())
        return Failure { "gif", "no frames, or a size a GIF cannot hold" };
    for (const QByteArray& frame : rgbaFrames)
        if (frame.size() != frameBytes)
            return Failure { "gif", "a frame's bytes do not match its size" };

    // Declared before the GIF handle so it is destroyed after it: closing on an early return may
    // still append here.
    QByteArray out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, appendBytes, &error));
    if (!gif)
        return gifFailure("open", error);
    // The version is written along with the screen descriptor, so it has to be set first.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), look.width, look.height, 8, 0, nullptr) != GIF_OK)
        return gifFailure("screen", gif->Error);
    if (!putLoop(gif.get()))
        return gifFailure("loop", gif->Error);

    // Both buffers are refilled for each frame, so nothing may keep a pointer into them past its
    // turn.
    std::vector<GifByteType> indices(static_cast<std::size_t>(look.width) * look.height);
    std::vector<GifColorType> colours(NeuQuant::colourCount);
    for (const QByteArray& frame : rgbaFrames) {
        const std::span<const std::uint8_t> rgba(reinterpret_cast<const std::uint8_t*>(frame.constData()),
            static_cast<std::size_t>(frame.size()));
        const NeuQuant quant(rgba, look.sampleFactor);
        quant.map(rgba, indices);
        for (int i = 0; i < NeuQuant::colourCount; ++i) {
            const PaletteColour& c = quant.palette()[i];
            colours[i] = GifColorType { c.r, c.g, c.b };
        }
        // giflib copies the colours into the map, and the image descriptor copies the map, so this
        // one can go at the end of the turn.
        const std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(NeuQuant::colourCount, colours.data()));
        if (!map)
            return Failure { "gif", "no memory for a colour table" };
        // A graphics control extension applies to the image that follows it, so it precedes the
        // descriptor.
        if (!putTiming(gif.get(), look.frameMs))
            return gifFailure("timing", gif->Error);
        if (EGifPutImageDesc(gif.get(), 0, 0, look.width, look.height, false, map.get()) != GIF_OK)
            return gifFailure("frame", gif->Error);
        for (int y = 0; y < look.height; ++y)
            if (EGifPutLine(gif.get(), indices.data() + static_cast<std::size_t>(y) * look.width, look.width) != GIF_OK)
                return gifFailure("pixels", gif->Error);
    }
    // Closing writes the GIF's trailer and can fail, so it is done by hand to see the result.
    // Releasing first keeps GifCloser from closing the same handle again.
    GifFileType* const finished = gif.release();
    if (EGifCloseFile(finished, &error) != GIF_OK)
        return gifFailure("close", error);
    return out;
}

}

// The module's entry point (gif_encoder.h).
extern "C" Q_DECL_EXPORT pemmo::GifEncoder* pemmoMakeGifEncoder()
{
    return std::make_unique<pemmo::LibGifEncoder>().release();
}
