#include "toolkit/inked_bounds.h"

#include <cstdint>
#include <cstring>

namespace pemmo {

namespace {

// Pixels read at once where any alpha counts: four 64-bit words of two pixels each, whose
// alpha bytes are masked together.
constexpr int blockPixels = 8;
constexpr std::uint64_t alphaBytes = 0xFF000000FF000000;

bool blockInked(const QRgb* pixels)
{
    std::uint64_t words[blockPixels / 2];
    std::memcpy(words, pixels, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & alphaBytes) != 0;
}

// Reads the rows of one picture for ink: whole blocks where only a clear pixel is clear,
// pixel by pixel otherwise and at the ends.
class InkScan {
public:
    InkScan(const QImage& image, int faintest)
        : m_image(image)
        , m_faintest(faintest)
    {
    }

    [[nodiscard]] bool inked(QRgb pixel) const { return qAlpha(pixel) > m_faintest; }

    // The first inked pixel of row `y` in [from, to), or `to`.
    [[nodiscard]] int first(int y, int from, int to) const
    {
        const QRgb* pixels = row(y);
        int x = from;
        if (m_faintest == 0) {
            while (x + blockPixels <= to && !blockInked(pixels + x))
                x += blockPixels;
        }
        while (x < to && !inked(pixels[x]))
            ++x;
        return x;
    }

    // The last inked pixel of row `y` in [from, to), or `from - 1`.
    [[nodiscard]] int last(int y, int from, int to) const
    {
        const QRgb* pixels = row(y);
        int x = to;
        if (m_faintest == 0) {
            while (x - blockPixels >= from && !blockInked(pixels + x - blockPixels))
                x -= blockPixels;
        }
        while (x > from && !inked(pixels[x - 1]))
            --x;
        return x - 1;
    }

private:
    [[nodiscard]] const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(m_image.constScanLine(y)); }

    const QImage& m_image;
    int m_faintest;
};

}

std::optional<QRect> inkedBounds(const QImage& image, int faintest)
{
    const bool readable = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = readable ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    const InkScan scan(argb, faintest);
    int top = 0;
    int left = width;
    while (top < height && (left = scan.first(top, 0, width)) == width)
        ++top;
    if (top == height)
        return std::nullopt;
    int bottom = height - 1;
    int right = -1;
    while ((right = scan.last(bottom, 0, width)) < 0)
        --bottom;
    // Once the sides are known from the rows at the ends, the rows between need only be
    // read beyond them, and not at all once they reach the picture's sides.
    left = scan.first(bottom, 0, left);
    right = scan.last(top, right + 1, width);
    for (int y = top + 1; y < bottom && (left > 0 || right < width - 1); ++y) {
        left = scan.first(y, 0, left);
        right = scan.last(y, right + 1, width);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}
