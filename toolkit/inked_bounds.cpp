#include "toolkit/inked_bounds.h"

#include <algorithm>

namespace pemmo {

std::optional<QRect> inkedBounds(const QImage& image, int faintest)
{
    const bool readable = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = readable ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(argb.constScanLine(y)); };
    const auto inked = [faintest](QRgb pixel) { return qAlpha(pixel) > faintest; };
    const auto inkedRow = [&](int y) { return std::any_of(row(y), row(y) + width, inked); };
    int top = 0;
    while (top < height && !inkedRow(top))
        ++top;
    if (top == height)
        return std::nullopt;
    int bottom = height - 1;
    while (!inkedRow(bottom))
        --bottom;
    // Once the sides are known from one row, the rows below need only be read beyond them.
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* pixels = row(y);
        const QRgb* first = std::find_if(pixels, pixels + left, inked);
        left = static_cast<int>(first - pixels);
        const int from = std::max(right + 1, left);
        for (int x = width - 1; x >= from; --x) {
            if (inked(pixels[x])) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}
