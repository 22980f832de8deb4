#pragma once

#include "pet/rig/eye_marks.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/moment_picture.h"

#include <QPainterPath>
#include <QPointF>

namespace pemmo {

class Canvas;

// Where an overlay is drawn: the eye's box and the iris, in canvas pixels.
struct OverlayFrame {
    QPointF eyeCentre; // c
    QPointF irisCentre; // C
    double halfWidth = 0.0; // w
    double halfHeight = 0.0; // v
    double irisRadius = 0.0; // L
    double time = 0.0; // scene seconds
    double momentS = 0.0; // the steps the scene's clock comes in (see Scene)

    bool operator==(const OverlayFrame&) const = default;
};

// A style's finishing texture over a layered eye: scanlines and fringes, pencil hatching,
// grain, star dust, glitch bars, rivets, twinkles, a targeting display or specks. Drawn
// under the eye's clip; every mark sits at a fixed hashed place, moved only by time.
class EyeOverlayPainter {
public:
    // `none` returns without touching the canvas.
    void paint(Canvas& canvas, EyeOverlay overlay, const OverlayFrame& frame, Argb highlight);

private:
    void crt(Canvas& canvas, const OverlayFrame& f);
    void grain(Canvas& canvas, const OverlayFrame& f);
    // The star dust, laid from its picture of the moment where it is kept.
    void starry(Canvas& canvas, const OverlayFrame& f);
    // Its 44 stars about `c` in an eye `w` wide, squeezed to its height, at `tau` seconds.
    static void drawStars(Canvas& canvas, QPointF c, double w, double squeeze, double tau);
    void glitch(Canvas& canvas, const OverlayFrame& f);
    void rivets(Canvas& canvas, const OverlayFrame& f);
    void twinkle(Canvas& canvas, const OverlayFrame& f);
    void hud(Canvas& canvas, const OverlayFrame& f, Argb highlight);
    void dust(Canvas& canvas, const OverlayFrame& f);

    EyeMarks m_marks;
    QPainterPath m_path;
    MomentPicture m_starry;
};

}
