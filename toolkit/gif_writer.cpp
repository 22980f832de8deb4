/*
 * Looks up the encoder module's entry function, makes an encoder for this one call and passes the
 * frames to it.
 */
#include "toolkit/gif_writer.h"

#include "toolkit/gif_encoder.h"
#include "toolkit/module_library.h"

#include <memory>

namespace pemmo {

Result<QByteArray> writeLoopingGif(std::span<const QByteArray> rgbaFrames, const GifLook& look)
{
    return writeLoopingGif(rgbaFrames, look, QString::fromLatin1(gifModule));
}

Result<QByteArray> writeLoopingGif(std::span<const QByteArray> rgbaFrames, const GifLook& look, const QString& moduleFile)
{
    // The cast holds only while the module's function keeps exactly the MakeGifEncoder signature.
    const auto make = reinterpret_cast<MakeGifEncoder>(moduleLibrary::entry(moduleFile, gifEntry));
    if (!make)
        return Failure { "gif", "the GIF writer's module is not available" };
    const std::unique_ptr<GifEncoder> encoder(make());
    return encoder->write(rgbaFrames, look);
}

}
