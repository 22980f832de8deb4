#pragma once

#include <QPointF>

#include <string_view>

namespace pemmo {

class Canvas;
class TextImages;

namespace find_painter {

// A find's glyph standing on `point` with a soft shadow under it; `size` is the glyph's
// scale in points and `amount` (0..1) its fade. Nothing at 0.01 or less.
void paintFindAt(Canvas& canvas, TextImages& glyphs, std::string_view glyph, QPointF point, double size, double amount);

}

}
