#pragma once

#include "toolkit/paint.h"

#include <QBrush>
#include <QPen>

#include <array>
#include <cstddef>

namespace pemmo {

// The Qt pens and brushes a canvas hands its painters, kept so that a steady frame
// allocates none. Qt shares a pen's or brush's data with every painter state that holds
// it; a kept one that no painter holds any more is changed in place, which allocates
// nothing, so a few of each serve any run of draws. Only when every kept one is still
// held does a new one come, in place of the oldest.
class PaintKit {
public:
    PaintKit();

    // The brush a fill paints with: the paint's gradient, or a solid brush of its colour.
    [[nodiscard]] const QBrush& brush(const Paint& paint);
    // The pen a stroke paints with.
    [[nodiscard]] const QPen& pen(const Paint& paint);

private:
    static constexpr std::size_t kept = 8;

    [[nodiscard]] const QBrush& solid(Argb color);

    std::array<QBrush, kept> m_brushes;
    std::size_t m_nextBrush = 0;
    std::array<QPen, kept> m_pens;
    // The solid brush of each pen, recoloured with it.
    std::array<QBrush, kept> m_penBrushes;
    std::size_t m_nextPen = 0;
    QBrush m_none;
};

}
