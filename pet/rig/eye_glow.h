#pragma once

#include "toolkit/argb.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace pemmo {

class Canvas;

// The soft glow around an eye outline, kept as a picture: sixteen wide translucent
// strokes cost too much to draw every frame, and the outline stays the same from frame
// to frame unless the eye changes shape. Redrawn when the outline, colour, width or
// drawing scale changes.
class EyeGlow {
public:
    // Draws the glow of `path` in `colour` reaching `width` to either side.
    void paint(Canvas& canvas, const QPainterPath& path, Argb colour, double width);

    // The sixteen strokes themselves: each in the colour at 0.075 of its alpha, widths
    // from 2 x `width` down to a sixteenth of that, overlapping into a glow.
    static void strokeGlow(Canvas& canvas, const QPainterPath& path, Argb colour, double width);

private:
    QPainterPath m_path; // the outline moved to the picture's origin
    Argb m_colour = 0;
    double m_width = 0.0;
    double m_scale = 0.0; // picture pixels per canvas unit
    QImage m_image;
};

}
