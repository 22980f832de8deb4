#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace pemmo {

// How an animated GIF is written.
struct GifLook {
    int width = 0;
    int height = 0;
    // Each frame's time on screen, ms; written in whole hundredths of a second, cut down.
    int frameMs = 100;
    // The palette learner's sample factor (NeuQuant, 1 to 30).
    int sampleFactor = 10;
};

// Writes an endlessly looping GIF89a of equal frames given as RGBA bytes (width x
// height x 4 each, rows top to bottom, alpha ignored). No global colour table: each
// frame carries its own 256 colours, learnt from it and applied without dithering, and
// is restored to the background when its time is up. Safe on any thread. The encoder is
// a module (gif_encoder.h), loaded at the first call; without it every call fails and the
// log says why.
[[nodiscard]] Result<QByteArray> writeLoopingGif(std::span<const QByteArray> rgbaFrames, const GifLook& look);
// The same through the module `moduleFile` in the modules' folder.
[[nodiscard]] Result<QByteArray> writeLoopingGif(
    std::span<const QByteArray> rgbaFrames, const GifLook& look, const QString& moduleFile);

}
