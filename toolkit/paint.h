#pragma once

#include "toolkit/argb.h"

// How a shape is drawn on the canvas: colour or gradient, fill or stroke, blend mode, blur.
namespace pemmo {

class Gradient;

enum class PaintStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
enum class FilterQuality { none, medium };

// Porter-Duff and separable blend modes on premultiplied colours.
enum class BlendMode {
    srcOver,
    src,
    clear,
    srcIn,
    srcATop,
    dstIn,
    dstOut,
    dstOver,
    plus,
    screen,
    multiply,
    overlay,
    darken,
    lighten,
};

struct Paint {
    Argb color = 0xFF000000;
    PaintStyle style = PaintStyle::fill;
    double strokeWidth = 0.0; // 0 draws a one-pixel hairline
    StrokeCap cap = StrokeCap::butt;
    StrokeJoin join = StrokeJoin::miter;
    double miterLimit = 4.0;
    BlendMode blend = BlendMode::srcOver;
    // Paints with the gradient instead of the colour; the colour's alpha still fades it.
    // Not owned: the gradient must outlive the draw call.
    const Gradient* shader = nullptr;
    // Softens the drawn shape with a blur of this standard deviation (canvas units).
    double blurSigma = 0.0;
    bool antiAlias = true;
    FilterQuality filter = FilterQuality::medium; // for images and meshes

    bool operator==(const Paint&) const = default;

    [[nodiscard]] static constexpr Paint fill(Argb c) { return Paint { .color = c }; }
    [[nodiscard]] static constexpr Paint stroke(Argb c, double width, StrokeCap cap = StrokeCap::butt,
        StrokeJoin join = StrokeJoin::miter)
    {
        return Paint { .color = c, .style = PaintStyle::stroke, .strokeWidth = width, .cap = cap, .join = join };
    }
};

}
