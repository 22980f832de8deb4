#include "toolkit/opaque_pixels.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace pemmo {

namespace {

// A part-clear stretch shows as many of its cells of 2 x 2 pixels as its share asks, spread
// evenly by an ordered dither fixed to the window's pixels, so that a still drawing keeps
// its pixels. The cells are 2 x 2: the X server clips, exposes and paints the desktop back
// rectangle by rectangle of each change of the shape, and cells of single pixels gave it
// four times as many rectangles and an awake pet's X server about half as much work again.

// Each cell's place in a 4 x 4 tile of cells, as a share of 16 spread as evenly as it fills.
constexpr std::array<int, 16> order { 0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5 };

// The share (0..255) a cell's row of the tile starting at `tileRow` must pass at window
// column `x` to show.
int threshold(int tileRow, int x)
{
    return order[static_cast<std::size_t>(tileRow + ((x >> 1) & 3))] * 16 + 8;
}

int tileRowOf(int y)
{
    return ((y >> 1) & 3) * 4;
}

QRgb opaque(QRgb pixel)
{
    return qUnpremultiply(pixel) | 0xFF000000U;
}

}

void ditherIntoShape(QImage& picture, const QRect& area, QPoint windowAt)
{
    const QRect within = area & picture.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int tileRow = tileRowOf(y + windowAt.y());
        for (int x = within.left(); x <= within.right(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0 || alpha == 255)
                continue;
            row[x] = alpha > threshold(tileRow, x + windowAt.x()) ? opaque(row[x]) : 0;
        }
    }
}

void fadeSheet(QImage& picture, const QRect& area, QPoint windowAt, double opacity)
{
    const int share = static_cast<int>(std::lround((opacity > 0 ? std::min(opacity, 1.0) : 0.0) * 255));
    const QRect within = area & picture.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int tileRow = tileRowOf(y + windowAt.y());
        for (int x = within.left(); x <= within.right(); ++x)
            row[x] = qAlpha(row[x]) >= 128 && share > threshold(tileRow, x + windowAt.x()) ? opaque(row[x]) : 0;
    }
}

}
