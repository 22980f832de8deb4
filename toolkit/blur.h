#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

class QImage;

// A Gaussian-like blur by three box passes in each direction (the central limit gives a
// close bell curve at a fraction of a true Gaussian's cost). Works in place on a
// premultiplied ARGB32 image; pixels outside the area count as transparent, so a shape
// spreads without losing its total and the caller leaves room of about 3 sigma around it.
namespace pemmo {

class Blur {
public:
    // Blurs `area` of `image` (clipped to the image) with standard deviation `sigmaPx`.
    // Does nothing for a sigma that is not positive and finite, or an image of another format.
    void apply(QImage& image, QRect area, double sigmaPx);

    // How far a blur of `sigmaPx` reaches beyond a shape, in whole pixels.
    [[nodiscard]] static int reachPx(double sigmaPx);

private:
    void blurColumns(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius);
    void blurColumnsNarrow(std::uint8_t* base, int width, int height, std::ptrdiff_t stride, int radius);

    std::vector<std::uint8_t> m_copy; // the area before a pass, which the pass overwrites
    std::vector<std::uint32_t> m_sums;
    std::vector<std::uint16_t> m_narrowSums;
    std::vector<std::uint32_t> m_transposed; // rows become columns for the horizontal passes
};

}
