#pragma once

#include "toolkit/argb.h"
#include "toolkit/gradient.h"

#include <QPointF>

#include <optional>

class QPainterPath;

namespace pemmo {

class Canvas;

// The rounding of a covering lid: lit toward the upper left as the bodies are and falling
// into shadow toward its edge across the eye, so a blinking or shut lid reads as a lid
// over a round eye rather than a flat patch of its colour. Keeps its gradient from frame
// to frame: an eye that only moves builds nothing.
class LidShade {
public:
    // Strength of the sheen on the lit side and of the shadow at the far side (0..1).
    static constexpr double sheen = 0.1;
    static constexpr double shadow = 0.3;

    // How much darker than the lid its shadow is.
    static constexpr double shadowDepth = 0.6;

    // Shades `lid`, already filled in `colour`, over the eye about `centre` with half sizes
    // `halfWidth` and `halfHeight`, at `strength` (0..1) of its full sheen and shadow.
    void paint(Canvas& canvas, const QPainterPath& lid, QPointF centre, double halfWidth, double halfHeight,
        Argb colour, double strength = 1.0) const;

private:
    mutable std::optional<Gradient> m_gradient;
    mutable Argb m_colour = 0;
};

}
