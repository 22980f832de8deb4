/*
 * Turns the simulated rope points into the leash seen on the desk. `paint` first bends the rope
 * onto the collar, then cuts it where it enters the body, and hands the remaining polyline to
 * `paintRope` through the shown arrays and their count. The peg goes over the rope and the ring at
 * the cut goes on last. The paints and paths are members shared by these steps, so each step sets
 * the colour and width it needs before drawing.
 */
#include "pet/desk/painting/leash_painter.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr double insideShare = 0.8; // rope points within this share of the body radius are hidden
constexpr double fullStretch = 0.3; // tension beyond 1 at which the rope is thinnest
constexpr double ropeWidth = 4.2;

Argb blend(Argb from, Argb to, double t)
{
    // Each channel is rounded on its own, alpha included; t 0 gives `from` and 1 gives `to`.
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return argbOf(mix(alphaOf(from), alphaOf(to)), mix(redOf(from), redOf(to)), mix(greenOf(from), greenOf(to)),
        mix(blueOf(from), blueOf(to)));
}

double radiusOr0(const LeashPainter::RadiusAt& radiusAt, double dx, double dy)
{
    // Without a callback, or with a radius that is not finite, no point counts as inside and the
    // rope runs on to the collar.
    return radiusAt ? finiteOr(radiusAt(dx, dy), 0.0) : 0.0;
}

}

LeashPainter::RopeLook LeashPainter::lookAt(Argb ink, double tension)
{
    // A slack rope (tension 1 or less) keeps its ink and full width. At tension 1.15, s is 0.5:
    // the colour goes 15 % towards white and the width falls to 3.255.
    const double s = clampTo(finiteOr((tension - 1) / fullStretch, 0.0), 0.0, 1.0);
    return { blend(ink, 0xFFFFFFFF, 0.3 * s), (1 - 0.45 * s) * ropeWidth };
}

void LeashPainter::paint(Canvas& canvas, const Rope& rope, const RadiusAt& radiusAt, Argb ink, double pegX,
    double pegY, double collarX, double collarY, double length)
{
    // Cleared before any test, so a frame without a rope does not report the last one's.
    m_shownCount = 0;
    m_lastOutside = 0;
    m_drewRope = false;
    const bool peggable = std::isfinite(pegX) && std::isfinite(pegY);
    const bool collared = std::isfinite(collarX) && std::isfinite(collarY);
    if (collared && peggable) {
        constexpr int last = Rope::segments;
        const double ex = rope.xs()[last];
        const double ey = rope.ys()[last];
        for (int i = 0; i < Rope::pointCount; ++i) {
            // The gap to the collar is spread by u squared: the peg end stays put, the middle
            // takes a quarter of it and the last point lands on the collar.
            const double u = static_cast<double>(i) / last;
            m_bentXs[i] = rope.xs()[i] + (collarX - ex) * u * u;
            m_bentYs[i] = rope.ys()[i] + (collarY - ey) * u * u;
        }
        const auto inside = [&](int i) {
            const double vx = m_bentXs[i] - collarX;
            const double vy = m_bentYs[i] - collarY;
            return leashHypot(vx, vy) < insideShare * radiusOr0(radiusAt, vx, vy);
        };
        // Walks back from the collar and stops at the first point outside, so an earlier loop of
        // rope across the body still shows. Point 0 is kept even when it lies inside.
        int k = last;
        while (k >= 1 && inside(k))
            --k;
        m_lastOutside = k;
        for (int i = 0; i <= k; ++i) {
            m_shownXs[i] = m_bentXs[i];
            m_shownYs[i] = m_bentYs[i];
        }
        m_shownCount = k + 1;
        // Point k is outside and k + 1 inside, so one more point is placed between them at the
        // body's edge. With distances 30 and 20 and the edge at 24, t is 0.6. The radius is taken
        // towards point k alone, and the floor of 0.001 keeps the division sound when the next
        // point is no nearer.
        if (k < last) {
            const double d1 = leashHypot(m_bentXs[k] - collarX, m_bentYs[k] - collarY);
            const double d2 = leashHypot(m_bentXs[k + 1] - collarX, m_bentYs[k + 1] - collarY);
            const double edge = insideShare * radiusOr0(radiusAt, m_bentXs[k] - collarX, m_bentYs[k] - collarY);
            const double t = clampTo(finiteOr((d1 - edge) / std::max(d1 - d2, 0.001), 0.0), 0.0, 1.0);
            m_shownXs[k + 1] = m_bentXs[k] + (m_bentXs[k + 1] - m_bentXs[k]) * t;
            m_shownYs[k + 1] = m_bentYs[k] + (m_bentYs[k + 1] - m_bentYs[k]) * t;
            m_shownCount = k + 2;
        }
        const RopeLook look = lookAt(ink, Leash::tension(pegX, pegY, collarX, collarY, length));
        const int n = m_shownCount;
        // One bad coordinate drops the whole rope for this frame; the peg is still drawn.
        const bool finiteRope = std::all_of(m_shownXs.begin(), m_shownXs.begin() + n, [](double v) { return std::isfinite(v); })
            && std::all_of(m_shownYs.begin(), m_shownYs.begin() + n, [](double v) { return std::isfinite(v); });
        if (finiteRope && n >= 2 && leashHypot(m_shownXs[n - 1] - pegX, m_shownYs[n - 1] - pegY) > 1) {
            paintRope(canvas, ink, look);
            m_drewRope = true;
        }
    }
    if (peggable)
        paintPeg(canvas, pegX, pegY);
    // No ring when the rope reached the collar uncut, or when only the peg's own point was
    // outside.
    if (m_drewRope && m_lastOutside > 0 && m_lastOutside < Rope::segments) {
        const RopeLook look = lookAt(ink, Leash::tension(pegX, pegY, collarX, collarY, length));
        const QPointF cut = shownPoint(m_shownCount - 1);
        // A dark ring with a narrower light one on the same radius leaves a dark rim on both
        // sides.
        m_stroke.color = 0xFF9AA1AB;
        m_stroke.strokeWidth = 0.55 * look.width;
        canvas.drawCircle(cut, 1.05 * look.width, m_stroke);
        m_stroke.color = 0xFFE3E7EC;
        m_stroke.strokeWidth = 0.22 * look.width;
        canvas.drawCircle(cut, 1.05 * look.width, m_stroke);
    }
}

void LeashPainter::paintRope(Canvas& canvas, Argb ink, const RopeLook& look)
{
    const int n = m_shownCount;
    const double w = look.width;
    m_path.clear();
    m_path.moveTo(m_shownXs[0], m_shownYs[0]);
    // The shown points are control points and the curve passes through the midpoints between them,
    // which rounds the corners. With two points the loop is skipped and a straight line remains.
    for (int j = 1; j <= n - 2; ++j)
        m_path.quadTo(m_shownXs[j], m_shownYs[j], (m_shownXs[j] + m_shownXs[j + 1]) / 2,
            (m_shownYs[j] + m_shownYs[j + 1]) / 2);
    m_path.lineTo(m_shownXs[n - 1], m_shownYs[n - 1]);

    {
        CanvasSave shifted(canvas);
        canvas.translate(0, 1.3);
        m_stroke.color = 0x55000000;
        m_stroke.strokeWidth = w + 2.2;
        canvas.drawPath(m_path, m_stroke);
    }
    m_stroke.color = look.color;
    m_stroke.strokeWidth = w;
    canvas.drawPath(m_path, m_stroke);

    // Darker twists along the rope, one piece every 1.7 widths.
    m_measure.setPath(m_path);
    const double total = m_measure.length();
    m_dashes.clear();
    // A twist covers 0.9 widths and leaves 0.8 free. The middle point lets it bend with the rope,
    // and the last one is cut at the rope's end.
    for (double s = 0; s < total; s += 1.7 * w) {
        const double end = std::min(s + 0.9 * w, total);
        m_dashes.moveTo(m_measure.positionAt(s).point);
        m_dashes.lineTo(m_measure.positionAt((s + end) / 2).point);
        m_dashes.lineTo(m_measure.positionAt(end).point);
    }
    m_stroke.color = withAlpha(blend(ink, 0xFF000000, 0.35), 140);
    m_stroke.strokeWidth = 0.7 * w;
    canvas.drawPath(m_dashes, m_stroke);

    CanvasSave lit(canvas);
    canvas.translate(-0.25 * w, -0.3 * w);
    m_stroke.color = 0x48FFFFFF;
    m_stroke.strokeWidth = 0.28 * w;
    canvas.drawPath(m_path, m_stroke);
}

void LeashPainter::paintPeg(Canvas& canvas, double px, double py)
{
    m_fill.color = 0x40000000;
    canvas.drawCircle({ px, py + 1.2 }, 7.875, m_fill);
    m_fill.color = 0xFF2F343C;
    canvas.drawCircle({ px, py }, 7.5, m_fill);
    m_stroke.color = 0xFFD5DAE1;
    m_stroke.strokeWidth = 2.55;
    canvas.drawCircle({ px, py }, 4.35, m_stroke);
    m_fill.color = 0xCCFFFFFF;
    canvas.drawCircle({ px - 2.25, py - 2.7 }, 1.05, m_fill);
}

Argb LeashPainter::inkFor(Argb face, Argb background)
{
    if (alphaOf(face) < 0x40 || face == background)
        return plainInk;
    const double r = redOf(face) / 255.0;
    const double g = greenOf(face) / 255.0;
    const double b = blueOf(face) / 255.0;
    const double hi = std::max({ r, g, b });
    const double lo = std::min({ r, g, b });
    const double saturation = hi > 0 ? (hi - lo) / hi : 0.0;
    double hue = 0.0;
    if (hi != lo) {
        const double span = hi - lo;
        // `fmod` keeps the sign, so a red leaning to blue comes out negative: r 1, g 0.2, b 0.4
        // gives -15, which the wrap below turns into 345.
        if (hi == r)
            hue = 60 * std::fmod((g - b) / span, 6.0);
        else if (hi == g)
            hue = 60 * ((b - r) / span + 2);
        else
            hue = 60 * ((r - g) / span + 4);
        if (hue < 0)
            hue += 360;
    }
    // Red lies on both sides of hue 0, hence the two ranges. A grey face has hue 0 as well but
    // fails on saturation.
    return saturation > 0.35 && (hue < 25 || hue > 330) ? reddishPetInk : plainInk;
}

double LeashPainter::ellipse(const std::array<double, 4>& radii, double dx, double dy)
{
    const double a = dx < 0 ? radii[0] : radii[2];
    const double b = dy < 0 ? radii[1] : radii[3];
    const double e = leashHypot(dx, dy);
    // At the centre there is no direction to follow, so the smaller half-axis is used; a NaN
    // distance ends here too.
    if (!(e >= 0.000001))
        return std::min(a, b);
    const double cx = dx / e;
    const double cy = dy / e;
    // Solves the ellipse equation for the distance along the unit direction: half-axes 30 and 20
    // towards (0.6, 0.8) give about 22.4.
    return 1 / std::sqrt(cx * cx / (a * a) + cy * cy / (b * b));
}

}
