#include "toolkit/blur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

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
    const std::ptrdiff_t stride = image.bytesPerLine();
    std::uint8_t* const base = image.bits() + area.top() * stride + area.left() * 4;
    for (const int r : boxRadii(sigma)) {
        if (r <= 0)
            continue;
        blurRows(base, area.width(), area.height(), stride, r);
        blurColumns(base, area.width(), area.height(), stride, r);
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

// Moving box averages along each row; the four bytes of a pixel are summed side by side
// (their order does not matter) and pixels beyond the ends count as transparent.
void Blur::blurRows(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius)
{
    const std::uint32_t scale = reciprocal(radius);
    const auto bytes = static_cast<std::size_t>(width) * 4;
    m_copy.resize(bytes);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const row = base + y * stride;
        std::copy(row, row + bytes, m_copy.begin());
        const std::uint8_t* const in = m_copy.data();
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int i = 0; i < std::min(radius, width); ++i) {
            s0 += in[4 * i], s1 += in[4 * i + 1], s2 += in[4 * i + 2], s3 += in[4 * i + 3];
        }
        for (int i = 0; i < width; ++i) {
            if (i + radius < width) {
                const std::uint8_t* p = in + 4 * (i + radius);
                s0 += p[0], s1 += p[1], s2 += p[2], s3 += p[3];
            }
            std::uint8_t* out = row + 4 * i;
            out[0] = average(s0, scale), out[1] = average(s1, scale), out[2] = average(s2, scale), out[3] = average(s3, scale);
            if (i - radius >= 0) {
                const std::uint8_t* p = in + 4 * (i - radius);
                s0 -= p[0], s1 -= p[1], s2 -= p[2], s3 -= p[3];
            }
        }
    }
}

// The same down the columns, a whole row of sums at a time so memory is read in order
// (and the byte loops vectorise, which the usual -O2 does not try).
[[gnu::optimize("tree-vectorize")]] void Blur::blurColumns(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius)
{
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

}
