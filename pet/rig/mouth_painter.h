#pragma once

#include "pet/style/mouth_form.h"
#include "toolkit/argb.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>

namespace pemmo {

class Canvas;

// Draws one mouth from its form, and picks a readable ink for the lines drawn on a face.
// A painter keeps its scratch paths between calls so a steady frame allocates nothing;
// keep one per mouth that is drawn every frame.
class MouthPainter {
public:
    MouthPainter();

    // Draws the mouth centred at `centre`, `size` canvas units per form unit, inked in
    // `colour`. A form with no width, or any number that is not finite, draws nothing.
    void paint(Canvas& canvas, QPointF centre, const MouthForm& form, Argb colour, double size);

    // The ink of every line drawn on a face of colour `face` (mouth, brows, creases, carets):
    // the first of `rim` and `line` that is opaque enough (alpha at least half) and stands
    // out from the face by the marks' contrast ratio; else the dark ink where it stands out
    // that much, else the one of the dark and the light ink that stands out more.
    [[nodiscard]] static Argb inkFor(Argb rim, Argb line, Argb face);

    // Whether `colour` stands out from `background`: their relative luminances differ by at
    // least `minLuminance`, or one of red, green and blue differs by at least `minChannel`
    // (as a fraction of full). Alpha plays no part.
    [[nodiscard]] static bool readableOn(Argb colour, Argb background, double minLuminance = 0.06,
        double minChannel = 0.25);

    // Relative luminance (sRGB linearised, then weighted), 0 for black to 1 for white.
    [[nodiscard]] static double luminance(Argb colour);

private:
    void paintOpen(Canvas& canvas, QPointF centre, const MouthForm& form, Argb colour, double size);

    QPainterPath m_line;
    QPainterPath m_outline;
    QPainterPath m_tongue;
    QPainterPath m_tongueFill;
    // Top to bottom of a tongue sticking out, in a unit square: the tongue is filled under a
    // transform that stretches it over the tongue, so no gradient is built per frame.
    Gradient m_tongueShade;
};

}
