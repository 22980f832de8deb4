#include "toolkit/opaque_region.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace pemmo {

QRegion opaqueRegion(const QImage& picture, QPoint at)
{
    if (picture.isNull() || picture.depth() != 32)
        return {};
    // Runs row by row, a row with the same runs as the band above joining that band, as a
    // region keeps its rectangles: bands top to bottom, runs left to right.
    std::vector<QRect> runs;
    std::size_t band = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const std::size_t row = runs.size();
        const auto* pixel = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(pixel[x]) < 128)
                continue;
            const int first = x;
            while (x < picture.width() && qAlpha(pixel[x]) >= 128)
                ++x;
            runs.emplace_back(at.x() + first, at.y() + y, x - first, 1);
        }
        const bool same = row > band && row - band == runs.size() - row && runs[band].bottom() == at.y() + y - 1
            && std::equal(runs.begin() + static_cast<std::ptrdiff_t>(band), runs.begin() + static_cast<std::ptrdiff_t>(row),
                runs.begin() + static_cast<std::ptrdiff_t>(row),
                [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
        if (same) {
            for (std::size_t i = band; i < row; ++i)
                runs[i].setBottom(at.y() + y);
            runs.resize(row);
        } else if (runs.size() > row) {
            band = row;
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

}
