/*
 * Blurs part of an image with a square box, done as a pass along the rows and then one along the
 * columns of their result. For a box 3 wide that takes 3 + 3 weighted pixels each instead of 9.
 * apply works out the weights and reach that both passes read, so it must set them before calling
 * pass.
 */
#include "toolkit/pixel_box_filter.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace pemmo {

void PixelBoxFilter::apply(QImage& image, QRect area, double widthPx)
{
    area &= image.rect();
    // Written as !(widthPx > 1) so that NaN is turned away too.
    if (!(widthPx > 1) || !std::isfinite(widthPx) || area.isEmpty() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Each pixel's weight is the share of it the box covers: whole ones in the middle, the
    // box's ends in part.
    const double half = widthPx / 2;
    // The furthest neighbour the box touches: width 2 gives half = 1 and reach 1, with coverage
    // 0.5, 1, 0.5 and weights 64, 128, 64.
    m_reach = static_cast<int>(std::ceil(half - 0.5));
    m_weights.assign(static_cast<std::size_t>(2 * m_reach + 1), 0);
    int total = 0;
    for (int i = -m_reach; i <= m_reach; ++i) {
        const double covered = std::clamp(std::min(i + 0.5, half) - std::max(i - 0.5, -half), 0.0, 1.0);
        const auto weight = static_cast<std::uint16_t>(std::lround(covered / widthPx * 256));
        m_weights[static_cast<std::size_t>(i + m_reach)] = weight;
        // For width 3 each weight rounds to 85, making 255, so the middle becomes 86.
        total += weight;
    }
    // Rounding leaves the sum off by a little: the middle takes it up, so a flat colour stays as it was.
    m_weights[static_cast<std::size_t>(m_reach)] = static_cast<std::uint16_t>(m_weights[static_cast<std::size_t>(m_reach)] + 256 - total);
    const std::ptrdiff_t stride = image.bytesPerLine();
    std::uint8_t* const base = image.bits() + area.y() * stride + area.x() * 4;
    pass(base, area.height(), area.width(), 4, stride);
    pass(base, area.width(), area.height(), stride, 4);
}

void PixelBoxFilter::pass(std::uint8_t* base, int count, int length, std::ptrdiff_t along, std::ptrdiff_t across)
{
    m_line.resize(static_cast<std::size_t>(length) * 4);
    for (int line = 0; line < count; ++line) {
        std::uint8_t* const first = base + line * across;
        // Copied first because each output pixel overwrites one that its later neighbours still
        // need unblurred.
        for (int i = 0; i < length; ++i)
            std::copy_n(first + i * along, 4, m_line.begin() + i * 4);
        for (int i = 0; i < length; ++i) {
            // Starting at 128, half of 256, makes the shift by 8 round to nearest instead of down.
            std::uint32_t sums[4] = { 128, 128, 128, 128 };
            const int from = std::max(0, i - m_reach);
            const int to = std::min(length - 1, i + m_reach);
            for (int j = from; j <= to; ++j) {
                const std::uint32_t weight = m_weights[static_cast<std::size_t>(j - i + m_reach)];
                const std::uint8_t* const pixel = m_line.data() + j * 4;
                for (int c = 0; c < 4; ++c)
                    sums[c] += weight * pixel[c];
            }
            std::uint8_t* const out = first + i * along;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(sums[c] >> 8, 255));
        }
    }
}

}
