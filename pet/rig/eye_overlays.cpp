/*
 * Draws one finishing texture over an eye, picked by a single switch that turns away non-finite
 * frames before any texture code runs. Places come from the frame, and in several textures also
 * from hashes of the loop index, so equal frames give equal marks; only the star dust and the
 * twinkles read the time. The scanlines, the targeting display and the specks share one scratch
 * path, and each clears it before use. The star dust is first offered to a kept picture and drawn
 * directly when that declines.
 */
#include "pet/rig/eye_overlays.h"

#include "pet/rig/unit_hash.h"
#include "toolkit/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
// Repeated lines stop after this many, whatever size an eye is handed in with.
constexpr int maxLines = 2048;

constexpr Argb sketchInk = 0xFF3A3A3A;
constexpr Argb fringeCyan = 0x3300E5FF;
constexpr Argb fringeRose = 0x33FF3B6B;
constexpr Argb starGold = 0xFFF6C548;
constexpr Argb starBlue = 0xFF7FA8E8;
// The star dust: how far its stars lie from the eye's centre at most, in half widths, and
// how fast the quickest of them turns about it, radians a second.
constexpr double starReach = 1.02;
constexpr double starTurn = 0.34;
constexpr Argb glitchPink = 0xFFFF2E88;
constexpr Argb glitchCyan = 0xFF00F0FF;
constexpr Argb rivetBody = 0xFF6B4A1E;
constexpr Argb rivetShine = 0x88FFF3D6;

QPointF polar(double angle)
{
    return { std::cos(angle), std::sin(angle) };
}

bool finite(const OverlayFrame& f)
{
    return std::isfinite(f.eyeCentre.x()) && std::isfinite(f.eyeCentre.y()) && std::isfinite(f.irisCentre.x())
        && std::isfinite(f.irisCentre.y()) && std::isfinite(f.halfWidth) && std::isfinite(f.halfHeight)
        && std::isfinite(f.irisRadius) && std::isfinite(f.time);
}

}

void EyeOverlayPainter::paint(Canvas& canvas, EyeOverlay overlay, const OverlayFrame& frame, Argb highlight)
{
    // An infinite centre or half height would give the line loops a start that no step can
    // advance, and a NaN would spread into every coordinate computed from it.
    if (overlay == EyeOverlay::none || !finite(frame))
        return;
    switch (overlay) {
    case EyeOverlay::none:
        return;
    case EyeOverlay::crt:
        crt(canvas, frame);
        return;
    case EyeOverlay::sketch: {
        const QRectF box(frame.eyeCentre.x() - frame.halfWidth, frame.eyeCentre.y() - frame.halfHeight,
            2 * frame.halfWidth, 2 * frame.halfHeight);
        // Two layers of hatching cross: 61 lines at about 53 degrees, then 45 fainter ones at
        // about -69. They meet at roughly 58 degrees, so the weave does not form squares.
        m_marks.hatchRect(canvas, box, sketchInk, 30, 5 * pi / 17, 0.07);
        m_marks.hatchRect(canvas, box, sketchInk, 22, -5 * pi / 13, 0.045);
        return;
    }
    case EyeOverlay::grain:
        grain(canvas, frame);
        return;
    case EyeOverlay::starry:
        starry(canvas, frame);
        return;
    case EyeOverlay::glitch:
        glitch(canvas, frame);
        return;
    case EyeOverlay::rivets:
        rivets(canvas, frame);
        return;
    case EyeOverlay::twinkle:
        twinkle(canvas, frame);
        return;
    case EyeOverlay::hud:
        hud(canvas, frame, highlight);
        return;
    case EyeOverlay::dust:
        dust(canvas, frame);
        return;
    }
}

void EyeOverlayPainter::crt(Canvas& canvas, const OverlayFrame& f)
{
    const double cx = f.eyeCentre.x();
    const double cy = f.eyeCentre.y();
    // The floor of 2 takes over below a half height of about 22 and keeps the bars of a small eye
    // apart. At a half height of 100 the step is 9, each bar 3.78 high and each gap 5.22.
    const double step = std::max(2.0, 0.09 * f.halfHeight);
    m_path.clear();
    int n = 0;
    // Very far from the origin a double is too coarse for the step to change y; the count then
    // ends the loop.
    for (double y = cy - f.halfHeight; y <= cy + f.halfHeight && n < maxLines; y += step, ++n)
        m_path.addRect(cx - f.halfWidth, y, 2 * f.halfWidth, 0.42 * step);
    canvas.drawPath(m_path, Paint::fill(withOpacity(0xFF000000, 0.32)));

    // Colour fringes either side of the iris, as a misaligned screen shows them.
    const QPointF shift(0.06 * f.irisRadius, 0);
    Paint fringe = Paint::fill(fringeCyan);
    fringe.blend = BlendMode::screen;
    canvas.drawCircle(f.irisCentre + shift, 0.9 * f.irisRadius, fringe);
    fringe.color = fringeRose;
    canvas.drawCircle(f.irisCentre - shift, 0.9 * f.irisRadius, fringe);
}

void EyeOverlayPainter::grain(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    if (!(w > 0))
        return;
    Paint paint = Paint::stroke(0, 0.07 * w, StrokeCap::round);
    for (int i = 0; i < 26; ++i) {
        const QPointF start(f.eyeCentre.x() + signedHash(37 * i) * w, f.eyeCentre.y() + signedHash(41 * i) * f.halfHeight);
        // Lengths scale with the width, and black and white strokes alternate, so the grain shows
        // on dark and light eyes alike. Directions span only a half turn, which covers every slope
        // because a stroke has no front.
        const double length = w * (0.1 + 0.14 * unitHash(47 * i));
        paint.color = withOpacity(i % 2 == 1 ? 0xFF000000 : 0xFFFFFFFF, 0.09);
        canvas.drawLine(start, start + polar(pi * unitHash(43 * i)) * length, paint);
    }
}

void EyeOverlayPainter::starry(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    if (!(w > 0))
        return;
    const double squeeze = f.halfHeight / w;
    // In half widths about the eye's centre: the farthest star and half its length and width.
    const double reachX = starReach + 0.15;
    const QRectF bounds(-reachX, -(starReach * squeeze + 0.15), 2 * reachX, 2 * (starReach * squeeze + 0.15));
    // An upper bound on how fast the ink moves, in half widths a second: the quickest turn taken
    // at the farthest streak end, 0.34 * (1.02 + 0.125), about 0.39 in an eye no taller than wide.
    // No star has both, since the far ones turn slowest. Changes to the numbers in drawStars must
    // be carried into this and the bounds.
    const double speed = starTurn * (starReach + 0.125) * std::max(1.0, squeeze);
    // The picture is drawn about the origin with a half width of 1, so the eye's place and size
    // stay out of it. Apart from the moment, only the squeeze alters the drawing, and its exact
    // bits are passed along.
    const bool laid = m_starry.lay(canvas, f.eyeCentre, w, bounds, { f.time, f.momentS }, speed,
        std::bit_cast<std::uint64_t>(squeeze),
        [&](Canvas& on, double moment) { drawStars(on, QPointF(0, 0), 1.0, squeeze, moment); });
    if (!laid)
        drawStars(canvas, f.eyeCentre, w, squeeze, f.time);
}

void EyeOverlayPainter::drawStars(Canvas& canvas, QPointF c, double w, double squeeze, double tau)
{
    Paint paint = Paint::stroke(0, 0, StrokeCap::round);
    for (int i = 0; i < 44; ++i) {
        const double r0 = unitHash(61 * i);
        // Inner stars overtake outer ones: with r0 at 0 a star circles 0.52 half widths out at
        // 0.34 radians a second, with r0 at 1 it is 1.02 out at 0.18.
        const double theta = 2 * pi * unitHash(67 * i) + tau * (starTurn - 0.16 * r0);
        const double reach = w * (0.52 + 0.5 * r0);
        const QPointF q(c.x() + reach * std::cos(theta), c.y() + reach * std::sin(theta) * squeeze);
        // The streak leans 0.2 radians off the circle's tangent, and its vector is halved because
        // it is drawn both ways from q. Only the star's place is squeezed, so streaks keep their
        // length in a flat eye.
        const QPointF half = polar(theta + pi / 2 + 0.2) * (w * (0.09 + 0.16 * unitHash(71 * i)) / 2);
        const double alpha = (0.22 + 0.28 * unitHash(83 * i)) * (0.6 + 0.4 * std::sin(0.6 * tau + i));
        paint.color = withOpacity(unitHash(73 * i) > 0.72 ? starGold : starBlue, alpha);
        paint.strokeWidth = w * (0.045 + 0.05 * unitHash(79 * i));
        canvas.drawLine(q - half, q + half, paint);
    }
}

void EyeOverlayPainter::glitch(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    const double v = f.halfHeight;
    Paint paint = Paint::fill(0);
    paint.blend = BlendMode::screen;
    for (int i = 0; i < 3; ++i) {
        const double left = f.eyeCentre.x() - w + 0.16 * w * signedHash(61 * i);
        // The bars are spread by hash over the middle of the eye's height and do not read the
        // time, so they stand still. A bar is as wide as the eye, so a sideways push carries one
        // end past the box.
        const double top = f.eyeCentre.y() + 0.7 * v * signedHash(53 * i);
        paint.color = withOpacity(i % 2 == 1 ? glitchPink : glitchCyan, 0.2);
        canvas.drawRect(QRectF(left, top, 2 * w, v * (0.05 + 0.09 * unitHash(59 * i))), paint);
    }
}

void EyeOverlayPainter::rivets(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    const QPointF shine(0.02 * w, 0.02 * w);
    for (int i = 0; i < 10; ++i) {
        const double angle = 2 * pi * i / 10;
        // The ring follows the eye's ellipse, but both radii come from the half width, so rivets
        // stay round. Sideways the outermost one reaches 0.92 + 0.07 = 0.99 half widths, just
        // inside the box.
        const QPointF q(f.eyeCentre.x() + 0.92 * w * std::cos(angle), f.eyeCentre.y() + 0.92 * f.halfHeight * std::sin(angle));
        canvas.drawCircle(q, 0.07 * w, Paint::fill(rivetBody));
        canvas.drawCircle(q - shine, 0.03 * w, Paint::fill(rivetShine));
    }
}

void EyeOverlayPainter::twinkle(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    if (!(w > 0))
        return;
    const double squeeze = f.halfHeight / w;
    const double tau = f.time;
    for (int i = 0; i < 10; ++i) {
        const double theta = 2 * pi * unitHash(67 * i) + 0.15 * tau;
        const double reach = w * (0.35 + 0.6 * unitHash(71 * i));
        const QPointF at(f.eyeCentre.x() + reach * std::cos(theta), f.eyeCentre.y() + reach * std::sin(theta) * squeeze);
        // Opacity swings between 0.28 and 0.7 about every 3.1 seconds, and adding the index
        // staggers the specks so they do not pulse together.
        const double alpha = 0.7 * (0.4 + 0.6 * (0.5 + 0.5 * std::sin(2 * tau + i)));
        canvas.drawCircle(at, 0.035 * w, Paint::fill(withOpacity(0xFFFFFFFF, alpha)));
    }
}

void EyeOverlayPainter::hud(Canvas& canvas, const OverlayFrame& f, Argb highlight)
{
    const double w = f.halfWidth;
    const double cx = f.eyeCentre.x();
    const double cy = f.eyeCentre.y();
    if (w > 0) {
        m_path.clear();
        int n = 0;
        // Spacing follows the width but the span follows the height, so a tall narrow eye asks for
        // many lines: half sizes of 1 by 1000 would take about 4760, and the cap ends them at
        // 2048.
        for (double y = cy - f.halfHeight; y < cy + f.halfHeight && n < maxLines; y += 0.42 * w, ++n) {
            m_path.moveTo(cx - w, y);
            m_path.lineTo(cx + w, y);
        }
        // Solid lines in a layer laid down at the alpha: they never overlap, and translucent
        // strokes are many times slower to fill.
        const double margin = 0.02 * w;
        // The margin is twice the half stroke of 0.01 w, so the layer's bounds do not shave the
        // outermost lines.
        canvas.saveLayer(QRectF(cx - w - margin, cy - f.halfHeight - margin, 2 * (w + margin), 2 * (f.halfHeight + margin)),
            0.22);
        canvas.drawPath(m_path, Paint::stroke(withAlpha(highlight, 255), 0.02 * w));
        canvas.restore();
    }

    // Corner brackets round the iris, each arm half an iris radius long, pointing back
    // toward the iris's row and column.
    const double l = f.irisRadius;
    m_path.clear();
    for (const double sx : { -1.0, 1.0 }) {
        for (const double sy : { -1.0, 1.0 }) {
            // With an iris radius of 20 and both signs positive, the corner lies 25 right of and
            // below the iris centre, and the arms run back to 15 on each axis.
            const QPointF corner = f.irisCentre + QPointF(sx, sy) * (1.25 * l);
            m_path.moveTo(corner - QPointF(sx * 0.5 * l, 0));
            m_path.lineTo(corner);
            m_path.lineTo(corner - QPointF(0, sy * 0.5 * l));
        }
    }
    canvas.drawPath(m_path, Paint::stroke(withOpacity(highlight, 0.8), 0.05 * w));
}

void EyeOverlayPainter::dust(Canvas& canvas, const OverlayFrame& f)
{
    const double w = f.halfWidth;
    if (!(w > 0))
        return;
    m_path.clear();
    // Specks may overlap. Winding fill keeps the overlap solid where an odd-even fill would punch
    // a hole, and one path for all of them means it is not darkened twice.
    m_path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 40; ++i) {
        const QPointF at(f.eyeCentre.x() + signedHash(73 * i) * w, f.eyeCentre.y() + signedHash(79 * i) * f.halfHeight);
        m_path.addEllipse(at, 0.02 * w, 0.02 * w);
    }
    canvas.drawPath(m_path, Paint::fill(withOpacity(0xFF000000, 0.06)));
}

}
