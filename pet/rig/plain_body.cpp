#include "pet/rig/plain_body.h"

#include "toolkit/canvas.h"

#include <array>
#include <cmath>

namespace pemmo {

namespace {

// Where the light falls brightest, from the body's centre in radii, and how far the
// shading reaches from there: the lit side on the upper left, the far side in shade.
constexpr QPointF litSpot { -0.33, -0.5 };
constexpr double lightReach = 1.9;
constexpr double baseStop = 0.45;
// The sheen: its place and half-axes in radii, its turn and strength.
constexpr QPointF sheenSpot { -0.36, -0.46 };
constexpr double sheenWide = 0.22;
constexpr double sheenHigh = 0.1;
constexpr double sheenTurn = -0.6;
constexpr double sheenAlpha = 0.38;

}

PlainBody::PlainBody()
    : m_sheen([] {
        const std::array<GradientStop, 2> stops { { { 0.0, 0xFFFFFFFF }, { 1.0, 0x00FFFFFF } } };
        return Gradient::radial(QPointF(0, 0), 1.0, stops);
    }())
{
}

PlainBody::Shading& PlainBody::shadingFor(Argb face, QPointF centre, double radius) const
{
    const QPointF lit = centre + litSpot * radius;
    const double reach = lightReach * radius;
    for (Shading& shading : m_shadings) {
        if (!shading.light || shading.face != face)
            continue;
        if ((shading.centre == lit && shading.radius == reach) || shading.light->moveRadial(lit, reach)) {
            shading.centre = lit;
            shading.radius = reach;
            return shading;
        }
    }
    Shading& shading = m_shadings[m_next];
    m_next = (m_next + 1) % m_shadings.size();
    shading.face = face;
    shading.tones = face_ink::bodyTones(face);
    const std::array<GradientStop, 3> stops { {
        { 0.0, shading.tones.light },
        { baseStop, shading.tones.base },
        { 1.0, shading.tones.shade },
    } };
    shading.light = Gradient::radial(lit, reach, stops);
    shading.centre = lit;
    shading.radius = reach;
    return shading;
}

void PlainBody::paintLimbs(Canvas& canvas, std::span<const QPainterPath> shapes, Argb face, QPointF centre,
    double radius, Line line) const
{
    if (!(radius > 0) || !std::isfinite(radius) || alphaOf(face) == 0)
        return;
    const Shading& shading = shadingFor(face, centre, radius);
    if (line == Line::body) {
        // Twice as wide as the body's line and keyline: the fills cover their inner halves.
        const Argb keyline = shading.tones.keyline;
        if (keyline != 0) {
            const Paint key = Paint::stroke(keyline, 2 * (lineShare + keylineShare) * radius, StrokeCap::round,
                StrokeJoin::round);
            for (const QPainterPath& shape : shapes)
                canvas.drawPath(shape, key);
        }
        const Paint ink = Paint::stroke(shading.tones.line, 2 * lineShare * radius, StrokeCap::round, StrokeJoin::round);
        for (const QPainterPath& shape : shapes)
            canvas.drawPath(shape, ink);
    }
    const Paint lit { .color = withAlpha(0xFF000000, alphaOf(face)), .shader = &*shading.light };
    for (const QPainterPath& shape : shapes)
        canvas.drawPath(shape, lit);
}

Paint PlainBody::skin(Argb face, QPointF centre, double radius) const
{
    if (!(radius > 0) || !std::isfinite(radius))
        return Paint::fill(face);
    return Paint { .color = withAlpha(0xFF000000, alphaOf(face)), .shader = &*shadingFor(face, centre, radius).light };
}

void PlainBody::paint(Canvas& canvas, const QPainterPath& outline, Argb face, QPointF centre, double radius,
    Argb keyline) const
{
    if (!(radius > 0) || !std::isfinite(radius) || alphaOf(face) == 0)
        return;
    const Shading& shading = shadingFor(face, centre, radius);
    if (keyline == 0)
        keyline = shading.tones.keyline;
    // Under the fill, which covers its inner half; the line covers the next.
    if (keyline != 0) {
        canvas.drawPath(outline,
            Paint::stroke(keyline, lineShare * radius + 2 * keylineShare * radius, StrokeCap::round, StrokeJoin::round));
    }
    // The colour's alpha fades the gradient as a plain fill would be faded.
    canvas.drawPath(outline, Paint { .color = withAlpha(0xFF000000, alphaOf(face)), .shader = &*shading.light });
    {
        const CanvasSave saved(canvas);
        canvas.translate(centre + sheenSpot * radius);
        canvas.rotate(sheenTurn);
        canvas.scale(sheenWide * radius, sheenHigh * radius);
        canvas.drawCircle(QPointF(0, 0), 1.0,
            Paint { .color = withOpacity(0xFFFFFFFF, sheenAlpha * alphaOf(face) / 255.0), .shader = &m_sheen });
    }
    canvas.drawPath(outline,
        Paint::stroke(shading.tones.line, lineShare * radius, StrokeCap::round, StrokeJoin::round));
}

}
