#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

class QImage;

namespace pemmo {

// Averages a picture drawn finer than it is shown over the box one shown pixel covers:
// laid by a bilinear transform that shrinks it, each shown pixel then takes the mean of
// what it covers, as a drawing anti-aliased at the shown size does, where the bilinear
// samples alone would take a thin line whole or miss it by where they fall. Works in
// place on a premultiplied ARGB32 picture; pixels outside the area count as transparent,
// so the caller leaves half a box of room around the ink.
class PixelBoxFilter {
public:
    // Averages `area` of `image` (clipped to it) over boxes `widthPx` wide; nothing for a
    // width of at most one pixel or not finite, or a picture of another format.
    void apply(QImage& image, QRect area, double widthPx);

private:
    // One pass over `count` lines of `length` pixels, `along` bytes apart within a line and
    // `across` from one line to the next.
    void pass(std::uint8_t* base, int count, int length, std::ptrdiff_t along, std::ptrdiff_t across);

    std::vector<std::uint16_t> m_weights; // 8.8 fixed point, over the offsets -reach..reach
    int m_reach = 0;
    std::vector<std::uint8_t> m_line; // the line before its pass, which the pass overwrites
};

}
