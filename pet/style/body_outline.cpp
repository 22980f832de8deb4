/*
 * Computes body silhouettes as a radius for each angle, with a phase that animates some of them,
 * and turns them into closed Qt paths. rawRadius holds the formulas, whose results can pass 1.
 * radius divides them by a peak sampled once at phase 0, so the tip of a drop, 1.34 raw, comes out
 * as 1. path calls pathInto, which draws the circle itself and sends other shapes to polarInto,
 * where radius is asked at each point.
 */
#include "pet/style/body_outline.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * pi;

// Into (-pi, pi].
double wrapped(double angle)
{
    const double a = floorMod(angle, twoPi);
    return a > pi ? a - twoPi : a;
}

// The tip of the drop stands this far out and leans up to this much with the phase.
constexpr double dropReach = 0.34;
constexpr double dropLean = 0.13;
// The ghost's hem: 16 waves cut up to 11% in, over the lowest 30% of the turn.
constexpr double hemDepth = 0.11;
constexpr double hemSpan = 0.3;
// The cat's ears: centred this far either side of the top, this wide, this tall.
constexpr double earCentre = 0.62;
constexpr double earHalfWidth = 0.16;
constexpr double earHeight = 0.3;

// Samples rawRadius and not radius: radius reads peaks(), whose static table is still being built
// here, so calling it would re-enter that initialisation.
BodyOutline::Peaks buildPeaks()
{
    BodyOutline::Peaks peaks {};
    for (int s = 0; s < bodyShapeCount; ++s) {
        const auto shape = static_cast<BodyShape>(s);
        if (shape == BodyShape::circle || shape == BodyShape::skull)
            continue;
        double peak = 0.0;
        for (int j = 0; j < BodyOutline::sampleCount; ++j)
            peak = std::max(peak, BodyOutline::rawRadius(shape, j * twoPi / BodyOutline::sampleCount, 0.0));
        peaks[static_cast<std::size_t>(s)] = peak;
    }
    peaks[static_cast<std::size_t>(BodyShape::circle)] = 1.0;
    // The skull is the cat's head without its ears, so it sits inside the same radius.
    peaks[static_cast<std::size_t>(BodyShape::skull)] = peaks[static_cast<std::size_t>(BodyShape::cat)];
    return peaks;
}

}

double BodyOutline::rawRadius(BodyShape shape, double angle, double phase)
{
    switch (shape) {
    case BodyShape::circle:
    case BodyShape::skull:
        return 1.0;
    case BodyShape::drop: {
        const double c = std::cos(angle - dropLean * std::sin(phase));
        // A fractional power of a negative cosine is NaN, so the half facing away from the tip
        // stays at 1, which is also where the curve arrives as c falls to 0.
        return c <= 0 ? 1.0 : 1.0 + dropReach * std::pow(c, 3.4);
    }
    case BodyShape::blob:
        return 1.0 + 0.1 * std::abs(std::sin(angle)) + 0.06 * std::sin(2.0 * angle) * std::cos(phase);
    case BodyShape::ghost: {
        const double m = wrapped(angle - pi);
        const double c = std::abs(m) / pi;
        if (c > hemSpan)
            return 1.0;
        const double d = 1.0 - c / hemSpan;
        // Fades the waves in from the hem's ends so the outline has no step: c = 0.27 gives d =
        // 0.1 and weight 0.4, and from c = 0.225 down to the bottom the weight is 1.
        const double weight = d < 0.25 ? d / 0.25 : 1.0;
        return 1.0 - hemDepth * weight * (0.5 - 0.5 * std::cos(16.0 * m + phase));
    }
    case BodyShape::cat: {
        double r = 1.0;
        for (const double side : { -1.0, 1.0 }) {
            const double a = std::abs(wrapped(angle - earCentre * side)) / earHalfWidth;
            if (a < 1.0)
                r = std::max(r, 1.0 + earHeight * (1.0 - a));
        }
        return r;
    }
    }
    return 1.0;
}

const BodyOutline::Peaks& BodyOutline::peaks()
{
    static const Peaks table = buildPeaks();
    return table;
}

double BodyOutline::radius(BodyShape shape, double angle, double phase)
{
    if (!std::isfinite(angle))
        angle = 0.0;
    if (!std::isfinite(phase))
        phase = 0.0;
    // The shape indexes the table directly, so it must be a declared value. The skull gives 1 /
    // 1.3, about 0.77.
    return rawRadius(shape, angle, phase) / peaks()[static_cast<std::size_t>(shape)];
}

void BodyOutline::pathInto(QPainterPath& out, QPointF centre, BodyShape shape, double radiusPx, double phase)
{
    if (shape == BodyShape::circle) {
        out.clear();
        out.setFillRule(Qt::WindingFill);
        out.addEllipse(centre, radiusPx, radiusPx);
        return;
    }
    polarInto(out, centre, radiusPx, pathPoints, [shape, phase](double angle) { return radius(shape, angle, phase); });
}

QPainterPath BodyOutline::path(QPointF centre, BodyShape shape, double radiusPx, double phase)
{
    QPainterPath out;
    pathInto(out, centre, shape, radiusPx, phase);
    return out;
}

}
