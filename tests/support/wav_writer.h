/*
 * Builds a PCM WAVE file in memory: a 44-byte header, then the samples, with every number
 * little-endian whatever the host.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <vector>

namespace pemmo::test {

// A RIFF WAVE file of 16-bit samples, as the asset generator writes them.
inline QByteArray wav16(const std::vector<std::int16_t>& samples, int sampleRate, int channels = 1)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    QByteArray out;
    const auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes. 100 samples give dataBytes 200, a size of
    // 236 here and 244 bytes in all; samples counts every channel's values together.
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.append("data");
    u32(dataBytes);
    for (std::int16_t sample : samples)
        u16(static_cast<std::uint16_t>(sample));
    return out;
}

}
