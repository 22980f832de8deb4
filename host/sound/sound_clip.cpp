/*
 * Turns the bytes of a WAVE file into one channel of float samples. decodeWav walks the chunks in
 * file order, keeps the format it meets, and returns at the first data chunk, each frame converted
 * by sampleAt and averaged over its channels. The format therefore has to come before the samples.
 * Whatever cannot be read comes back as a failed Result with a reason.
 */
#include "host/sound/sound_clip.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace pemmo {

namespace {

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatExtensible = 0xFFFE;
// Larger files are not sounds of ours.
constexpr qsizetype maxBytes = 64 * 1024 * 1024;

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

std::uint16_t u16(const char* at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}

std::uint32_t u32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

Result<Format> readFormat(const char* chunk, std::uint32_t size)
{
    // The last field read is the two bytes at 14, so 16 bytes must be there.
    if (size < 16)
        return Result<Format>::failed("badSound", "format chunk too short");
    // Bytes 8 to 13 are passed over. A rate too large for an int turns negative here and is
    // refused by the range check below.
    Format format { u16(chunk), u16(chunk + 2), static_cast<int>(u32(chunk + 4)), u16(chunk + 14) };
    // The extensible form names its real format in the first two bytes of its sub-format.
    if (format.code == formatExtensible) {
        if (size < 26)
            return Result<Format>::failed("badSound", "extensible format chunk too short");
        format.code = u16(chunk + 24);
    }
    // Checked after the extensible code is replaced, so both forms meet the same limits. Integer
    // samples must fill whole bytes: 24 bits pass, 12 do not.
    const bool integer = format.code == formatPcm && format.bits % 8 == 0 && format.bits >= 8 && format.bits <= 32;
    const bool floating = format.code == formatFloat && format.bits == 32;
    if (!integer && !floating)
        return Result<Format>::failed("badSound", "unsupported sample format");
    // At least one channel, and at least 8 bits from the check above, keep the frame size in
    // decodeWav from being zero when it divides.
    if (format.channels < 1 || format.sampleRate < 1 || format.sampleRate > 384000)
        return Result<Format>::failed("badSound", "no channels or no sample rate");
    return format;
}

float sampleAt(const char* at, const Format& format)
{
    if (format.code == formatFloat) {
        const float value = qFromLittleEndian<float>(at);
        // A NaN or an infinity would spoil the sum of its whole frame.
        return std::isfinite(value) ? value : 0.0f;
    }
    switch (format.bits) {
    case 8:
        // Samples of 8 bits are unsigned with their middle at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.99.
        return (static_cast<unsigned char>(*at) - 128) / 128.0f;
    case 16:
        return qFromLittleEndian<std::int16_t>(at) / 32768.0f;
    case 24: {
        // The three bytes go to the top of a 32-bit value, so their sign bit becomes its sign bit:
        // 00 00 80 reads as the lowest value and gives -1.
        const std::int32_t value = static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(static_cast<unsigned char>(at[0])) << 8)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 16)
            | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[2])) << 24));
        return static_cast<float>(value / 2147483648.0);
    }
    default:
        return static_cast<float>(qFromLittleEndian<std::int32_t>(at) / 2147483648.0);
    }
}

}

Result<SoundClip> decodeWav(const QByteArray& bytes)
{
    if (bytes.size() > maxBytes)
        return Result<SoundClip>::failed("badSound", "file too large");
    if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0
        || std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0)
        return Result<SoundClip>::failed("badSound", "not a WAVE file");

    std::optional<Format> format;
    const char* const data = bytes.constData();
    const qsizetype end = bytes.size();
    qsizetype offset = 12;
    while (offset + 8 <= end) {
        const char* const header = data + offset;
        const qsizetype size = u32(header + 4);
        const qsizetype body = offset + 8;
        // A last chunk that claims more than is there is cut to what is there.
        const qsizetype available = std::min(size, end - body);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            Result<Format> read = readFormat(data + body, static_cast<std::uint32_t>(available));
            if (!read)
                return read.failure();
            format = *read;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!format)
                return Result<SoundClip>::failed("badSound", "samples before their format");
            const qsizetype frameBytes = static_cast<qsizetype>(format->bits / 8) * format->channels;
            // A part of a frame at the end is dropped: 10 bytes of 16-bit stereo, at 4 bytes a
            // frame, give 2 frames. A chunk with no whole frame gives an empty clip, not a
            // failure.
            const qsizetype frames = available / frameBytes;
            SoundClip clip;
            clip.sampleRate = format->sampleRate;
            clip.samples.resize(static_cast<std::size_t>(frames));
            for (qsizetype frame = 0; frame < frames; ++frame) {
                float sum = 0;
                for (int channel = 0; channel < format->channels; ++channel)
                    sum += sampleAt(data + body + frame * frameBytes + channel * (format->bits / 8), *format);
                // The average, not the sum, so more channels do not make it louder: 0.5 and -0.25
                // give 0.125.
                clip.samples[static_cast<std::size_t>(frame)] = sum / static_cast<float>(format->channels);
            }
            return clip;
        }
        // Chunks are padded to an even length.
        offset = body + size + (size & 1);
    }
    return Result<SoundClip>::failed("badSound", "no samples");
}

}
