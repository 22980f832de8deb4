/*
 * Bends a twelve-point outline between three figures: an open ellipse, a thin band at the bottom
 * of the eye and the same band mirrored to the top. They list their points in the same order, so
 * bentLids can blend them number by number, first toward the bands by hood and squint, then onto
 * one band as the eye shuts. contourEyePoints runs it without a turn and derives the iris shift
 * from the weights it returns.
 */
#include "pet/rig/flat_eye_contour.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// 4 (sqrt 2 - 1) / 3: the control distance of a cubic quarter circle.
constexpr double kappa = 0.5522847498307936;

// Runs top, right, bottom, left like flatEllipse. In the middle the band is 4 units thick, from y
// 62 to 66, and its ends curl up to y 45.
constexpr FlatPoints ribbon {
    0, 62, 60, 62, 60, 34.5, 60, 45, 60, 56.55, 33, 66, 0, 66, -33, 66, -60, 56.55, -60, 45, -60, 34.5, -60, 62,
};

// Blink curve: slow through the first 55% (to 0.18), then the rest eased.
constexpr double blinkWeight(double k)
{
    // Both branches meet at 0.18 for k = 0.55, so the lid does not jump; k = 0.775 gives 0.18 +
    // 0.82 * 0.5 = 0.59.
    return k <= 0.55 ? k / 0.55 * 0.18 : 0.18 + 0.82 * smoothstep((k - 0.55) / 0.45);
}

// The lower ribbon sits this many design units toward the face's middle.
constexpr double ribbonShift = 8.0;
// Hood and band weights are capped so the outline never turns inside out.
constexpr double hoodCap = 0.94;
constexpr double bandCap = 0.96;

}

FlatPoints flatEllipse(double a, double b)
{
    const double ka = kappa * a;
    const double kb = kappa * b;
    return { 0, -b, ka, -b, a, -kb, a, 0, a, kb, ka, b, 0, b, -ka, b, -a, kb, -a, 0, -a, -kb, -ka, -b };
}

FlatPoints flatRibbon(bool flipped)
{
    FlatPoints out = ribbon;
    if (flipped) {
        for (std::size_t i = 1; i < out.size(); i += 2)
            out[i] = -out[i];
    }
    return out;
}

FlatPoints flatPlace(const FlatPoints& points, double x, double y, double angle, double sx, double sy)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    FlatPoints out {};
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const double px = points[i] * sx;
        const double py = points[i + 1] * sy;
        out[i] = x + px * c - py * s;
        out[i + 1] = y + px * s + py * c;
    }
    return out;
}

void flatPathInto(QPainterPath& out, const FlatPoints& p)
{
    out.clear();
    const auto at = [&p](int k) { return QPointF(p[2 * k], p[2 * k + 1]); };
    out.moveTo(at(0));
    out.cubicTo(at(1), at(2), at(3));
    out.cubicTo(at(4), at(5), at(6));
    out.cubicTo(at(7), at(8), at(9));
    out.cubicTo(at(10), at(11), at(0));
    out.closeSubpath();
}

BentLids bentLids(const FlatEyeState& state, double angle, double cx, double cy, double side, double sx, double sy)
{
    const double caret = clampTo(state.caret, 0.0, 1.0);
    const double k = clampTo(state.close, 0.0, 1.0);
    const double t = std::max(blinkWeight(k), caret);

    // A squash below 1 does not flatten the outline, since the height below takes at least 1; it
    // counts as a squint, half at 0.9 and full from 0.8 down.
    const double squint = clampTo((1.0 - state.squash) / 0.2, 0.0, 1.0);
    const double lower = std::max(squint, caret);

    const double slant = state.tilt * 0.38;
    const double hood = clampTo(std::max(0.0, state.hood) + std::abs(state.tilt) * 0.3, 0.0, 0.95);
    const double rawUpper = 0.42 * lower;

    const double widen = clampTo(1.0 + 0.15 * rawUpper + 0.08 * hood, 0.55, 1.5);
    const double heighten = clampTo(1.0 - 0.16 * rawUpper - 0.15 * hood - 0.2 * std::abs(slant), 0.5, 1.55);

    const double o = state.heightScale * std::max(1.0, state.squash) * heighten;
    const double scaleX = state.widthScale * widen * sx;
    const double scaleY = o * sy;

    const FlatPoints e = flatPlace(flatEllipse(flatHalfWidth, flatHalfHeight), cx, cy, angle, scaleX, scaleY);
    const FlatPoints l = flatPlace(ribbon, cx + ribbonShift * side * sx, cy, 0.0, scaleX, scaleY);
    const FlatPoints p = flatPlace(flatRibbon(true), cx, cy, 0.0, scaleX, scaleY);

    const double cappedHood = clampTo(hood, 0.0, hoodCap);
    // Shrinks both weights together once their sum passes 0.96: a hood of 0.94 with a squint of
    // 0.42 gives g of about 1.417 and weights of 0.664 and 0.296. The gap between top and bottom
    // point, 164 - 160 * lowerBand - 168 * upperBand before scaling, so stays above 2.7 units.
    const double g = std::max(1.0, (cappedHood + rawUpper) / bandCap);
    const double lowerBand = cappedHood / g;
    const double upperBand = rawUpper / g;

    const double span = 2.0 * flatHalfHeight * o * sy;
    BentLids out { .closing = t, .upperBand = upperBand, .lowerBand = lowerBand, .points = {}, .verticalScale = o };
    for (std::size_t i = 0; i < out.points.size(); ++i) {
        const double open = e[i] + (l[i] - e[i]) * lowerBand + (p[i] - e[i]) * upperBand;
        double s = 0.0;
        if (i % 2 == 1) {
            // 1 at the top of the eye, 0 at the bottom: the slant tips the top of the outline.
            const double j = span > 0 ? clampTo((cy - e[i] + span / 2.0) / span, 0.0, 1.0) : 0.0;
            s = (e[i - 1] - cx) * side * slant * j;
        }
        // A plain blink shuts onto the lower band; a full squint or caret picks the upper one,
        // which arches.
        const double shut = l[i] + (p[i] - l[i]) * lower;
        // Blends the slanted open point toward the shut one, so the slant has vanished at t = 1.
        out.points[i] = open + s + (shut - open - s) * t;
    }
    return out;
}

ContourEye contourEyePoints(const FlatEyeState& state, Side side, double cx, double cy, double w, double v)
{
    const double d = side == Side::left ? 1.0 : -1.0;
    const BentLids lids = bentLids(state, 0.0, cx, cy, d, w / flatHalfWidth, v / flatHalfHeight);
    // In design units the iris sinks by 8 when shut, while a full squint on an open eye lifts it
    // by 52 * 0.42 = 21.84 times the vertical scale.
    const double drop = v / flatHalfHeight
        * (8.0 * lids.closing - 52.0 * lids.upperBand * lids.verticalScale * (1.0 - lids.closing));
    return { .points = lids.points, .pupilDrop = drop, .closing = lids.closing };
}

}
