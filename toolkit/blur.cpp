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
    const auto radii = boxRadii(sigma);
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* const base = reinterpret_cast<std::uint32_t*>(image.bits()) + area.top() * stride + area.left();
    for (const int r : radii) {
        if (r <= 0)
            continue;
        for (int y = 0; y < area.height(); ++y)
            blurLine(base + y * stride, area.width(), 1, r);
        for (int x = 0; x < area.width(); ++x)
            blurLine(base + x, area.height(), stride, r);
    }
}

// A moving box average of one row or column, treating pixels beyond the ends as transparent.
void Blur::blurLine(std::uint32_t* pixels, int count, int stride, int radius)
{
    m_line.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_line[i] = pixels[i * stride];
    const std::uint32_t width = static_cast<std::uint32_t>(2 * radius + 1);
    // Fixed-point reciprocal so each pixel costs a multiply, not a divide.
    const std::uint64_t scale = (std::uint64_t { 1 } << 32) / width;
    std::uint32_t sum[4] = { 0, 0, 0, 0 };
    const auto add = [&](std::uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += static_cast<std::uint32_t>(sign) * ((p >> (8 * c)) & 0xFF);
    };
    for (int i = 0; i < std::min(radius, count); ++i)
        add(m_line[i], 1);
    for (int i = 0; i < count; ++i) {
        if (i + radius < count)
            add(m_line[i + radius], 1);
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const auto v = static_cast<std::uint32_t>((sum[c] * scale + (std::uint64_t { 1 } << 31)) >> 32);
            out |= std::min<std::uint32_t>(v, 255) << (8 * c);
        }
        pixels[i * stride] = out;
        if (i - radius >= 0)
            add(m_line[i - radius], -1);
    }
}

}
