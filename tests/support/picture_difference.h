#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace pemmo::test {

// How two pictures of one size differ over the pixels either covers: the mean of each
// pixel's largest channel difference, and the share of pixels that differ by more than a
// quarter. A pet laid down from its part pictures stays within `composedMean` and
// `composedFarShare` of its direct drawing: the pictures are resampled where they move.
struct PictureDifference {
    static constexpr double composedMean = 2.5;
    static constexpr double composedFarShare = 0.005;

    double mean = 0;
    double farShare = 0;
};

inline PictureDifference pictureDifference(const QImage& a, const QImage& b)
{
    const QImage p = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage q = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(p.width(), q.width());
    const int height = std::min(p.height(), q.height());
    double sum = 0;
    int covered = 0;
    int far = 0;
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        const auto* to = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(from[x]) == 0 && qAlpha(to[x]) == 0)
                continue;
            const int step = std::max({ std::abs(qAlpha(from[x]) - qAlpha(to[x])), std::abs(qRed(from[x]) - qRed(to[x])),
                std::abs(qGreen(from[x]) - qGreen(to[x])), std::abs(qBlue(from[x]) - qBlue(to[x])) });
            sum += step;
            far += step > 64 ? 1 : 0;
            ++covered;
        }
    }
    if (covered == 0)
        return {};
    return { .mean = sum / covered, .farShare = static_cast<double>(far) / covered };
}

}
