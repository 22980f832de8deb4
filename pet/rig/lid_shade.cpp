/*
 * Lays a soft sheen and shadow over a lid that is already filled, using one radial gradient sized
 * to the eye. The gradient is kept between calls and moved where possible, being rebuilt only for
 * a new colour or a refused move.
 */
#include "pet/rig/lid_shade.h"

#include "pet/rig/argb_mix.h"
#include "toolkit/canvas.h"

#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

constexpr Argb white = 0xFFFFFFFF;
constexpr Argb black = 0xFF000000;
// Where the light falls on the lid, in half sizes of the eye from its centre.
constexpr QPointF lit { -0.35, -0.8 };

}

void LidShade::paint(Canvas& canvas, const QPainterPath& lid, QPointF centre, double halfWidth, double halfHeight,
    Argb colour, double strength) const
{
    // The negated tests also turn away NaN sizes and strengths.
    if (lid.isEmpty() || !(halfWidth > 0) || !(halfHeight > 0) || !(strength > 0.001))
        return;
    const QPointF light(centre.x() + lit.x() * halfWidth, centre.y() + lit.y() * halfHeight);
    // Out to the eye's far lower corner, opposite the light.
    const double radius = std::hypot((1 - lit.x()) * halfWidth, (1 - lit.y()) * halfHeight);
    // The move comes last, so it is tried only on an existing gradient of the right colour.
    if (!m_gradient || m_colour != colour || !m_gradient->moveRadial(light, radius)) {
        const Argb ink = mixArgb(withAlpha(colour, 255), black, shadowDepth);
        const std::array<GradientStop, 4> stops { {
            { 0.0, withOpacity(white, sheen) },
            { 0.3, withAlpha(white, 0) },
            { 0.7, withAlpha(ink, 0) },
            { 1.0, withOpacity(ink, shadow) },
        } };
        m_gradient = Gradient::radial(light, radius, stops);
        m_colour = colour;
    }
    // Strength goes into the paint's alpha and not the stops, so a fading lid needs no new
    // gradient.
    Paint paint = Paint::fill(withOpacity(white, std::min(strength, 1.0)));
    paint.shader = &*m_gradient;
    canvas.drawPath(lid, paint);
}

}
