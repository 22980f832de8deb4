#pragma once

#include "pet/rig/face_ink.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>

#include <optional>

namespace pemmo {

class Canvas;

// The finish of a plain body drawn in a medium (pencil, paint, ink) or on a device (an old
// screen), laid over the body within its outline. The scratch path and the screen's glow
// are kept between frames.
class BodyFinish {
public:
    // Where the body is and what it is coloured.
    struct Body {
        QPointF centre;
        double radius = 0.0;
        face_ink::BodyTones tones;
    };

    // Graphite strokes by hand, denser and crossed toward the side turned from the light,
    // and a second, lighter line a little off the outline.
    void paintHatching(Canvas& canvas, const Body& body, const QPainterPath& outline) const;
    // Strokes of paint with the marks of their bristles: lighter on the lit side, darker
    // on the far side.
    void paintBrushwork(Canvas& canvas, const Body& body, const QPainterPath& outline) const;
    // A heavy line of ink over the outline, in `ink`, with the paper showing round it.
    void paintInkLine(Canvas& canvas, const Body& body, const QPainterPath& outline, Argb ink) const;
    // A glass screen glowing `glow` under its scanlines, set in the body's case, with a
    // speaker and two knobs below.
    void paintScreen(Canvas& canvas, const Body& body, Argb glow) const;

    // The screen's glass about the body's centre, in body radii.
    static constexpr double screenWide = 0.8;
    static constexpr double screenHigh = 0.62;
    static constexpr double screenDrop = -0.1;

private:
    mutable QPainterPath m_path;
    mutable QPainterPath m_scan;
    mutable std::optional<Gradient> m_glass;
    mutable Argb m_glassColour = 0;
};

}
