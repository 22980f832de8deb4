#include "toolkit/blur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pemmo {

namespace {

constexpr int passes = 3;

// Radii of three boxes whose combined variance matches sigma^2 (each box of width w adds
// (w^2 - 1) / 12): the two nearest odd widths, mixed.
std::array<int, passes> boxRadii(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes)
        / (-4.0 * lower - 4.0);
    const int m = static_cast<int>(std::round(mIdeal));
    std::array<int, passes> radii {};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

}

int Blur::reachPx(double sigmaPx)
{
    if (!(sigmaPx > 0.0) || !std::isfinite(sigmaPx))
        return 0;
    int reach = 0;
    for (const int r : boxRadii(sigmaPx))
        reach += r;
    return reach + 1;
}

void Blur::apply(QImage& image, QRect area, double sigmaPx)
{
    if (!(sigmaPx > 0.0) || !std::isfinite(sigmaPx) || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Beyond a few hundred pixels the picture is a smear anyway; the cap keeps sums in range.
    const double sigma = std::min(sigmaPx, 500.0);
    area = area.intersected(image.rect());
    if (area.isEmpty())
        return;
    const auto radii = boxRadii(sigma);
    const std::ptrdiff_t stride = image.bytesPerLine();
    std::uint8_t* const base = image.bits() + area.top() * stride + area.left() * 4;
    const int w = area.width();
    const int h = area.height();

    // Box passes are linear and commute, so all vertical passes run first; the horizontal
    // ones run as vertical passes over the transposed area, where memory reads in order.
    for (const int r : radii)
        if (r > 0)
            blurColumns(base, w, h, stride, r);
    m_transposed.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(base + y * stride);
        for (int x = 0; x < w; ++x)
            m_transposed[static_cast<std::size_t>(x) * h + y] = row[x];
    }
    auto* const flipped = reinterpret_cast<std::uint8_t*>(m_transposed.data());
    for (const int r : radii)
        if (r > 0)
            blurColumns(flipped, h, w, static_cast<std::ptrdiff_t>(h) * 4, r);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base + y * stride);
        for (int x = 0; x < w; ++x)
            row[x] = m_transposed[static_cast<std::size_t>(x) * h + y];
    }
}

namespace {

// 16.16 reciprocal of a box width, so each channel costs a multiply, not a divide. A sum is
// at most 255 x width, so sum x reciprocal stays below 2^24 and fits 32 bits.
std::uint32_t reciprocal(int radius)
{
    const auto width = static_cast<std::uint32_t>(2 * radius + 1);
    return ((std::uint32_t { 1 } << 16) + width / 2) / width;
}

std::uint8_t average(std::uint32_t sum, std::uint32_t scale)
{
    return static_cast<std::uint8_t>(std::min<std::uint32_t>((sum * scale + 0x8000) >> 16, 255));
}

}

// A moving box average down the columns, a whole row of sums at a time so memory is read in
// order (and the byte loops vectorise, which the usual -O2 does not try). The four bytes of
// a pixel are summed side by side, their order does not matter, and pixels beyond the ends
// count as transparent.
[[gnu::optimize("tree-vectorize")]] void Blur::blurColumns(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius)
{
#if defined(__SSE2__)
    // A box of up to 257 pixels sums to at most 65535 per channel: 16-bit lanes suffice.
    if (radius <= 128) {
        blurColumnsNarrow(base, width, height, stride, radius);
        return;
    }
#endif
    const std::uint32_t scale = reciprocal(radius);
    const auto bytes = static_cast<std::size_t>(width) * 4;
    m_copy.resize(bytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(base + y * stride, base + y * stride + bytes, m_copy.begin() + static_cast<std::ptrdiff_t>(bytes) * y);
    m_sums.assign(bytes, 0);
    std::uint32_t* const sums = m_sums.data();
    const auto addRow = [&](int y, std::uint32_t sign) {
        const std::uint8_t* const in = m_copy.data() + bytes * static_cast<std::size_t>(y);
        for (std::size_t b = 0; b < bytes; ++b)
            sums[b] += sign * in[b];
    };
    for (int y = 0; y < std::min(radius, height); ++y)
        addRow(y, 1);
    for (int y = 0; y < height; ++y) {
        if (y + radius < height)
            addRow(y + radius, 1);
        std::uint8_t* const out = base + y * stride;
        for (std::size_t b = 0; b < bytes; ++b)
            out[b] = average(sums[b], scale);
        if (y - radius >= 0)
            addRow(y - radius, static_cast<std::uint32_t>(-1));
    }
}

#if defined(__SSE2__)
// The same with sixteen 16-bit sums per step and a high-half multiply for the average.
void Blur::blurColumnsNarrow(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius)
{
    const auto bytes = static_cast<std::size_t>(width) * 4;
    const auto boxWidth = static_cast<std::uint32_t>(2 * radius + 1);
    // round(sum / w) as the high half of (sum + w / 2) x ceil(65536 / w).
    const auto scale = static_cast<std::uint16_t>((65536u + boxWidth - 1) / boxWidth);
    const auto half = static_cast<std::uint16_t>(boxWidth / 2);
    m_copy.resize(bytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(m_copy.data() + bytes * static_cast<std::size_t>(y), base + y * stride, bytes);
    const std::size_t lanes = bytes / 16 * 16;
    m_narrowSums.assign(bytes, 0);
    std::uint16_t* const sums = m_narrowSums.data();
    const __m128i zero = _mm_setzero_si128();
    const auto addRow = [&](int y, bool subtract) {
        const std::uint8_t* const in = m_copy.data() + bytes * static_cast<std::size_t>(y);
        for (std::size_t b = 0; b < lanes; b += 16) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b));
            auto* low = reinterpret_cast<__m128i*>(sums + b);
            auto* high = reinterpret_cast<__m128i*>(sums + b + 8);
            const __m128i lo = _mm_unpacklo_epi8(pixels, zero);
            const __m128i hi = _mm_unpackhi_epi8(pixels, zero);
            if (subtract) {
                _mm_storeu_si128(low, _mm_sub_epi16(_mm_loadu_si128(low), lo));
                _mm_storeu_si128(high, _mm_sub_epi16(_mm_loadu_si128(high), hi));
            } else {
                _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), lo));
                _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), hi));
            }
        }
        for (std::size_t b = lanes; b < bytes; ++b)
            sums[b] = static_cast<std::uint16_t>(subtract ? sums[b] - in[b] : sums[b] + in[b]);
    };
    const __m128i scales = _mm_set1_epi16(static_cast<short>(scale));
    const __m128i halves = _mm_set1_epi16(static_cast<short>(half));
    for (int y = 0; y < std::min(radius, height); ++y)
        addRow(y, false);
    for (int y = 0; y < height; ++y) {
        if (y + radius < height)
            addRow(y + radius, false);
        std::uint8_t* const out = base + y * stride;
        for (std::size_t b = 0; b < lanes; b += 16) {
            const __m128i lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + b)), halves), scales);
            const __m128i hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + b + 8)), halves), scales);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(lo, hi));
        }
        for (std::size_t b = lanes; b < bytes; ++b)
            out[b] = static_cast<std::uint8_t>(std::min<std::uint32_t>((static_cast<std::uint32_t>(sums[b] + half) * scale) >> 16, 255));
        if (y - radius >= 0)
            addRow(y - radius, true);
    }
}
#else
void Blur::blurColumnsNarrow(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius)
{
    blurColumns(base, width, height, stride, radius);
}
#endif

}
