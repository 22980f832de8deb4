#pragma once

#include "toolkit/argb.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace pemmo {

class Canvas;

// The soft glow around an eye outline, kept as a picture: sixteen wide translucent
// strokes cost too much to draw every frame. The picture is kept in the eye's own frame
// (the outline less the eye's centre, over the eye's half width and height), so an eye that
// moves, breathes, blinks behind its lids or follows a gaze reuses it, stretched to the eye's
// size of the moment. It is redrawn when the outline's shape changes by a pixel and a half, the
// eye's size by a tenth, or the colour, width or drawing scale change.
class EyeGlow {
public:
    // The eye's own frame: its centre and its half width and height, canvas units.
    struct Frame {
        QPointF centre;
        QSizeF half;
    };

    // Draws the glow of `path` in `colour` reaching `width` to either side, for the eye in `eye`.
    void paint(Canvas& canvas, const QPainterPath& path, Argb colour, double width, const Frame& eye);
    // Whether two paths have the same elements, each point within `tolerance`.
    [[nodiscard]] static bool sameShape(const QPainterPath& a, const QPainterPath& b, double tolerance);
    // Pictures drawn so far, for tests.
    [[nodiscard]] int redraws() const { return m_redraws; }

    // The sixteen strokes themselves: each in the colour at 0.075 of its alpha, widths
    // from 2 x `width` down to a sixteenth of that, overlapping into a glow.
    static void strokeGlow(Canvas& canvas, const QPainterPath& path, Argb colour, double width);

private:
    QPainterPath m_path; // the outline in the eye's frame, as last drawn
    QPainterPath m_local; // scratch: this frame's outline in the eye's frame
    QSizeF m_half; // the eye's half size the picture was drawn for
    QPointF m_offset; // the picture's top-left from the eye's centre, canvas units at m_half
    Argb m_colour = 0;
    double m_width = 0.0;
    double m_scale = 0.0; // picture pixels per canvas unit
    QImage m_image;
    int m_redraws = 0;
};

}
