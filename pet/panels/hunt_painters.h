#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace pemmo {

class Canvas;

// The treasure hunt garden's small painters: the lawn, a cell's mound or hole, the dirt
// thrown up while digging, the sparkle around a find that pops out, and the confetti when
// a patch is dug out. Where one scatters things it draws from a generator seeded anew on
// every paint, so each picture is the same from frame to frame.
namespace gardenpaint {

// The lawn over a canvas of `size`, striped by the cell size `cell`.
void grass(Canvas& canvas, QSizeF size, double cell);
// A cell's mound (not dug) or hole in a square of side `side`; the cell number seeds its
// pebbles, and every fifth cell from the third sprouts.
void mound(Canvas& canvas, double side, bool dug, int cellNumber);
// Clods thrown up around `centre` and the rocking shovel, at dig progress 0..1.
void dirt(Canvas& canvas, QPointF centre, double cell, double progress);
// Eight stars flying out of a box of width `width`, gone from progress 5/7 on.
void sparkle(Canvas& canvas, double width, double progress);
// Sixty pieces falling over a canvas of `size`, all landing and faded at progress 1.
void confetti(Canvas& canvas, QSizeF size, double progress);
// The digging shovel, `size` tall, centred on a point and turned by `radians` clockwise;
// drawn, as the colour emoji font has no shovel.
void shovel(Canvas& canvas, QPointF centre, double size, double radians = 0.0);
// A glyph of `pixels` font size centred on a point, turned by `radians` clockwise.
void glyph(Canvas& canvas, const QString& text, QPointF centre, double pixels, double radians = 0.0);

}

}
