/*
 * Paints a shape off screen, finds the opaque pixel lying deepest inside it and measures how far
 * the shape reaches from there in 96 directions. measure draws and packs the pixels, then hands
 * them to fromRgba, where a two-pass distance map picks the centre and rays are walked outward.
 * Results are kept in points, not pixels, and at blends neighbouring rays when read.
 */
#include "pet/desk/motion/outline.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <vector>

namespace pemmo {

namespace {

constexpr int opaqueAlpha = 128;
// Chamfer 3-4 steps: straight and diagonal neighbours.
constexpr int straightStep = 3;
constexpr int diagonalStep = 4;
// Larger than a real distance in the map, yet low enough that adding a diagonal step cannot
// overflow int.
constexpr int farInside = 1 << 30;
constexpr double rayStep = 0.5;

}

std::optional<Outline> Outline::measure(const Painter& painter, double size)
{
    if (!std::isfinite(size) || size <= 0.0 || !painter)
        return std::nullopt;
    // Capping before the cast keeps a huge size from overflowing int. A size of 75.2 gives 76
    // pixels, 600 gives 512 and 3 gives 16.
    const int n = clampTo(static_cast<int>(std::ceil(std::min(size, double(maxPixels)))), minPixels, maxPixels);

    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter qp(&image);
        qp.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(qp);
        canvas.scale(n / size, n / size);
        painter(canvas, QSizeF(size, size));
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return std::nullopt;

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        const std::uint8_t* row = rgba.constScanLine(y);
        std::copy(row, row + n * 4, bytes.begin() + static_cast<std::ptrdiff_t>(y) * n * 4);
    }
    return fromRgba(bytes, n, n, size);
}

std::optional<Outline> Outline::fromRgba(std::span<const std::uint8_t> bytes, int w, int h, double size)
{
    if (w <= 0 || h <= 0 || !std::isfinite(size) || size <= 0.0)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (bytes.size() < count * 4)
        return std::nullopt;

    std::vector<int> dist(count, 0);
    std::size_t inside = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i * 4 + 3] >= opaqueAlpha) {
            dist[i] = farInside;
            ++inside;
        }
    }
    if (static_cast<double>(inside) < minCover * static_cast<double>(count))
        return std::nullopt;

    // Pixels beyond the image count as outside.
    const auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : dist[std::size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int& d = dist[std::size_t(y) * w + x];
            if (d == 0)
                continue;
            // This pass sees the left and upper neighbours, the backward pass the right and lower
            // ones. In a solid 3 x 3 image the rim ends at 3 and the middle pixel at 3 + 3 = 6.
            d = std::min({ d, at(x - 1, y) + straightStep, at(x, y - 1) + straightStep, at(x - 1, y - 1) + diagonalStep,
                at(x + 1, y - 1) + diagonalStep });
        }
    }
    int cx = w / 2;
    int cy = h / 2;
    int deepest = 0;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = w - 1; x >= 0; --x) {
            int& d = dist[std::size_t(y) * w + x];
            if (d == 0)
                continue;
            d = std::min({ d, at(x + 1, y) + straightStep, at(x, y + 1) + straightStep, at(x + 1, y + 1) + diagonalStep,
                at(x - 1, y + 1) + diagonalStep });
            // Distances are final in this pass, and the cover test has ensured an opaque pixel, so
            // the starting centre is always replaced.
            if (d > deepest) {
                deepest = d;
                cx = x;
                cy = y;
            }
        }
    }

    const auto isInside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && dist[std::size_t(y) * w + x] > 0; };
    Outline outline;
    const double scale = size / w;
    const double ox = cx + 0.5;
    const double oy = cy + 0.5;
    for (int i = 0; i < rayCount; ++i) {
        const double a = 2.0 * std::numbers::pi * i / rayCount;
        const double c = std::cos(a);
        const double s = std::sin(a);
        double l = 0.0;
        // The ray stops at the first transparent pixel or the image's edge, so parts beyond a gap
        // are not counted.
        while (isInside(static_cast<int>(std::floor(ox + c * l)), static_cast<int>(std::floor(oy + s * l))))
            l += rayStep;
        outline.m_radii[std::size_t(i)] = l * scale;
    }
    outline.m_dx = ox * scale - size / 2.0;
    outline.m_dy = oy * scale - size / 2.0;
    return outline;
}

double Outline::at(double dx, double dy) const
{
    double c = std::atan2(dy, dx) / (2.0 * std::numbers::pi) * rayCount;
    if (!std::isfinite(c))
        return m_radii[0];
    if (c < 0.0)
        c += rayCount;
    const double whole = std::floor(c);
    // A tiny negative c can round up to 96 once 96 is added, so the index is wrapped. At 95.25,
    // ray 95 weighs .75 and ray 0 weighs .25.
    const int i = floorMod(static_cast<int>(whole), rayCount);
    const int j = (i + 1) % rayCount;
    const double f = c - whole;
    return m_radii[std::size_t(i)] * (1.0 - f) + m_radii[std::size_t(j)] * f;
}

}
