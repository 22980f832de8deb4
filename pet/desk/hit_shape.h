#pragma once

#include "toolkit/opaque_region.h"

#include <QRectF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pemmo {

class Canvas;

// Where the pet takes clicks: the cells of a grid about its square's centre that its
// drawing at rest inks, ears, limbs, tails and what it wears included. Measured by drawing
// the pet once for each look of it (its settings, size, pictures and what it wears), and
// laid as rectangles wherever the pet stands, turned as it is turned.
class HitShape {
public:
    // A cell's side, points: fine enough that a click a few points beside a thin tip passes
    // by it. A drawing reaching farther than `mostCells` of them takes larger cells.
    static constexpr double cellPt = 2.0;
    static constexpr int mostCells = 384;
    // A cell is inked where the drawing, at a pixel a cell, is this opaque (of 255): a line
    // a third of a cell wide is.
    static constexpr int inkedAlpha = 48;
    // A shape that takes more rectangles than this lays none (the caller takes clicks in
    // its whole square instead): only a drawing strewn over its canvas comes near.
    static constexpr std::size_t mostRects = 2048;

    // Paints the pet in a square of `size` points, its top-left at the canvas origin.
    using Painter = std::function<void(Canvas& canvas)>;

    HitShape() = default;
    // The pet `paint` draws, in a square of `size` points, reaching at most `reach` points
    // from the square's centre. Empty for a size or reach that is not a positive number.
    [[nodiscard]] static HitShape measure(const Painter& paint, double size, double reach);

    // Whether nothing inks.
    [[nodiscard]] bool isEmpty() const { return m_cells.isEmpty(); }
    // Lays the inked cells into `out` (cleared first) as rectangles in points from the top-
    // left of the pet's square, the drawing turned by `tiltDeg` about the square's centre.
    // None for an empty shape or one past `mostRects`.
    void lay(double tiltDeg, std::vector<QRectF>& out) const;

    bool operator==(const HitShape&) const = default;

private:
    // The inked cells of a grid `m_across` cells a side (an even number), counted from its
    // top-left; its middle is the square's centre.
    CoveredPixels m_cells;
    int m_across = 0;
    double m_cell = cellPt;
    double m_size = 0;
};

// A pet's hit shape kept for the look it was measured for and laid at the turn it stands
// at: measured again only when the look changes, laid again only when the pet turned by
// `turnStepDeg` or more or stands upright again, so that a pet at rest costs nothing.
class KeptHitShape {
public:
    static constexpr double turnStepDeg = 1.0;

    // What the pet's drawing at rest depends on: how it draws (a count of its changes),
    // its size, and the props it wears (none: -1), in order.
    struct Look {
        std::uint64_t drawings = 0;
        double size = 0;
        std::array<std::int32_t, 4> worn { -1, -1, -1, -1 };

        bool operator==(const Look&) const = default;
    };

    // The shape of a pet of `look` turned by `tiltDeg` as rectangles (see HitShape::lay);
    // `measure` is asked for the shape when the look is new.
    const std::vector<QRectF>& rects(const Look& look, double tiltDeg, const std::function<HitShape()>& measure);
    // Measures again at the next call.
    void forget() { m_look.reset(); }

private:
    std::optional<Look> m_look;
    HitShape m_shape;
    double m_tiltDeg = 0;
    std::vector<QRectF> m_rects;
};

}
