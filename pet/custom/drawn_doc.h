#pragma once

#include "pet/custom/shape_doc.h"

#include <cstddef>
#include <cstdint>

namespace pemmo {

// What drawing one custom pet may cost. A stored document may hold far more than a
// drawing a few hundred pixels across can show, and every frame, measure and picture of
// the pet draws it: the pet draws a simplified copy within these bounds, and the stored
// text stays as it is.
namespace drawn_doc {

// Points over all outlines: a smooth outline through a few hundred points is already
// finer than the pixels of the largest pet.
inline constexpr std::size_t mostPoints = 2048;
// An outline's width, as a share of the canvas: wider ones cover the whole pet many
// times over and cost the stroker more than all the fills.
inline constexpr double widestStroke = 1.0 / 32;
// How long outlines may run, in canvas widths, an outline with a stroke counting twice
// (its stroke's two sides). What a fill or stroke costs grows with its outline's length,
// faster than it for one outline that crosses itself again and again: at 480 px a single
// outline zigzagging 32 canvas widths takes 20-80 ms to draw, one of 4,000 (2,048
// points strewn over the canvas) 3-12 s, where a round body is 3 long and a busy pet's
// nine outlines 12. Past either bound the plain body stands in for the drawing.
inline constexpr double longestOutline = 32;
inline constexpr double longestOutlines = 1024;
// How long one drawing of the document may take, however it measured above: what an
// outline costs the rasterizer is not only its length (one crossing itself at every step
// costs many times one that does not), and the frame waits for the drawing. Past it the
// plain body stands in from the next frame on. An ordinary drawing takes a few
// milliseconds, the most intricate within the bounds above tens.
inline constexpr std::int64_t longestDrawingMs = 1000;

}

// The document as the pet draws it: each outline keeps evenly spread points, in its share
// of `drawn_doc::mostPoints` (at least three, or all it has), and outlines are no wider
// than `drawn_doc::widestStroke` of the canvas. Everything else is kept.
[[nodiscard]] ShapeDoc drawnDoc(ShapeDoc doc);

// How long the outline the painter traces for the shape runs, in the document's units,
// counted twice for a stroked one: the length of its edges, or of the control polygons of
// its curves (never shorter than the curves).
[[nodiscard]] double outlineLength(const CustomShape& shape);

// What a document's drawing would cost, and whether that is within bounds.
struct DrawingWork {
    // The longest of its outlines and all of them together, in canvas widths.
    double longest = 0;
    double total = 0;

    bool operator==(const DrawingWork&) const = default;

    [[nodiscard]] static DrawingWork of(const ShapeDoc& doc);
    [[nodiscard]] bool isWithinBounds() const
    {
        return longest <= drawn_doc::longestOutline && total <= drawn_doc::longestOutlines;
    }
};

}
