#pragma once

#include "pet/custom/shape_doc.h"

#include <cstddef>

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

}

// The document as the pet draws it: each outline keeps evenly spread points, in its share
// of `drawn_doc::mostPoints` (at least three, or all it has), and outlines are no wider
// than `drawn_doc::widestStroke` of the canvas. Everything else is kept.
[[nodiscard]] ShapeDoc drawnDoc(ShapeDoc doc);

}
