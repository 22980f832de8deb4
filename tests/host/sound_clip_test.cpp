/*
 * Feeds the WAVE decoder files built in memory, and checks the sample rate and the mono float
 * samples it returns, or that it refuses. One helper writes the chunks with whatever format fields
 * it is given, sensible or not, so the same code serves both the files that decode and those that
 * must fail.
 */
#include "host/sound/sound_clip.h"

#include "tests/support/wav_writer.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A WAVE file with a format chunk of the given fields and the data bytes as they are.
QByteArray wave(std::uint16_t code, int channels, int rate, int bits, const QByteArray& data, const QByteArray& before = {})
{
    QByteArray out;
    // The parameter is the lambda's own copy, so it can be overwritten with its little-endian form
    // before its bytes are appended.
    const auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    out.append("RIFF");
    // The RIFF size stays zero, so the files that decode also show that the decoder does not
    // depend on it.
    u32(0);
    out.append("WAVE");
    out.append(before);
    out.append("fmt ");
    u32(16);
    u16(code);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, followed by bytes per frame: 44100 Hz with 2 channels of 32 bits gives
    // 352800 and 8.
    u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    u16(static_cast<std::uint16_t>(channels * bits / 8));
    u16(static_cast<std::uint16_t>(bits));
    out.append("data");
    u32(static_cast<std::uint32_t>(data.size()));
    out.append(data);
    return out;
}

QByteArray floats(std::initializer_list<float> values)
{
    QByteArray out;
    for (float value : values) {
        const float little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char*>(&little), 4);
    }
    return out;
}

TEST(SoundClip, ReadsTheSampleFormatsOfWaveFiles)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<float> samples;
        int rate;
    };
    // Samples are fractions of full scale: 16384 / 32768 is 0.5. Stereo is averaged, so 0.2 and
    // 0.4 become 0.3. The odd chunk takes 8 bytes of header, 3 of content and 1 of padding, 12 in
    // all. Chopping one byte off two 16-bit samples leaves three bytes, which hold one whole
    // sample.
    const Case cases[] = {
        { "16-bit mono", test::wav16({ 0, 16384, -32768 }, 22050), { 0, .5f, -1 }, 22050 },
        { "8-bit", wave(1, 1, 8000, 8, QByteArray("\x80\xc0\x00", 3)), { 0, .5f, -1 }, 8000 },
        { "24-bit", wave(1, 1, 48000, 24, QByteArray("\x00\x00\x40\x00\x00\xc0", 6)), { .5f, -.5f }, 48000 },
        { "float stereo, mixed down", wave(3, 2, 44100, 32, floats({ .2f, .4f, -1, 1 })), { .3f, 0 }, 44100 },
        { "an odd chunk before the format is skipped with its padding",
            wave(1, 1, 22050, 16, QByteArray("\x00\x40", 2), QByteArray("LIST\x03\x00\x00\x00" "abc" "\x00", 12)), { .5f },
            22050 },
        { "a data chunk longer than the file is cut", test::wav16({ 16384, 16384 }, 22050).chopped(1), { .5f }, 22050 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<SoundClip> clip = decodeWav(c.file);
        ASSERT_TRUE(clip.isOk()) << clip.failure().message;
        EXPECT_EQ(clip->sampleRate, c.rate);
        // Fatal, because the loop below indexes the clip by the expected count.
        ASSERT_EQ(clip->samples.size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(clip->samples[i], c.samples[i], 1e-4) << i;
    }
}

TEST(SoundClip, AnythingElseIsRefused)
{
    QByteArray noFormat = test::wav16({ 1, 2 }, 22050);
    noFormat.replace(12, 4, "junk");
    // The last entry keeps 36 bytes, 12 of RIFF header, 8 of chunk header and 16 of format, and so
    // ends just before the data chunk.
    const QByteArray files[] = {
        QByteArray(),
        QByteArray("RIFF\x04\x00\x00\x00WAVX", 12),
        wave(2, 1, 22050, 4, QByteArray(8, '\0')),  // ADPCM
        wave(1, 0, 22050, 16, QByteArray(8, '\0')), // no channels
        wave(1, 1, 0, 16, QByteArray(8, '\0')),     // no rate
        wave(3, 1, 22050, 64, QByteArray(8, '\0')), // doubles
        noFormat,
        test::wav16({}, 22050).left(36),            // no data chunk
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toHex().toStdString());
        const Result<SoundClip> clip = decodeWav(file);
        EXPECT_FALSE(clip.isOk());
    }
}

}
}
