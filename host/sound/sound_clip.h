#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <vector>

namespace pemmo {

// A sound as mono samples in [-1, 1] at its own rate.
struct SoundClip {
    std::vector<float> samples;
    int sampleRate = 0;

    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

// Reads a RIFF WAVE file of integer (8 to 32 bits) or 32-bit float samples; several
// channels are mixed down to one.
[[nodiscard]] Result<SoundClip> decodeWav(const QByteArray& bytes);

}
