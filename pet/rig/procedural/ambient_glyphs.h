#pragma once

#include "toolkit/paint.h"

#include <QPainterPath>
#include <QPointF>

namespace pemmo {

class Canvas;

// The small symbols the ambient effects and the emotes share: a Z, a music note and a
// speech bubble, each drawn about the canvas origin so callers move and turn it first.
// `scratch` is the caller's reusable path (cleared first), so nothing is allocated once warm.

// An open Z of size `size` (its square's side), stroked with round caps at a fifth of its size.
void drawZ(Canvas& canvas, QPainterPath& scratch, double size, Argb colour);
// A Z's ink, its caps included, lies within this many of its sizes of its centre, however turned.
inline constexpr double zReach = 0.87;

// Music note number `index` (three kinds: flagged, plain, and a beamed pair) of size `size`,
// anchored on its head; filled as one shape, so its overlapping pieces do not darken.
void drawNote(Canvas& canvas, QPainterPath& scratch, int index, double size, Argb colour);
// Every kind of note lies within this many of its sizes of its head's anchor, however turned.
inline constexpr double noteReach = 1.3;

// A speech bubble with a tail and three dots punched through it; even indexes are wider.
// The colour's alpha fades the whole bubble.
void drawSpoken(Canvas& canvas, QPainterPath& scratch, int index, double size, Argb colour);

}
