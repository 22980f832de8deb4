/*
 * Tracks the cursor and turns the pet's mood, as a Lean, into steps and walk choices. Samples must
 * go through see or touched before react, which measures from the position and moving flag they
 * leave. An avoid above zero takes precedence in react and trip, which then ignore approach. trip
 * and spot are static and work from the points the caller passes, not from the tracked cursor.
 */
#include "pet/mind/closeness.h"

#include "pet/core/feelings.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr std::int64_t movingGapMs = 701;
constexpr double smoothingMs = 30'000.0;
constexpr std::int64_t sidleEveryMs = 4'999;
constexpr std::int64_t followEveryMs = 1'199;
constexpr std::int64_t approachEveryMs = 59'999;
constexpr std::int64_t quietBeforeFarMs = 600'000; // 10 minutes
constexpr int maxFollows = 3;
constexpr double sidleTurnRad = 0.45;
constexpr double keepOffSizes = 1.5;

double distance(DeskPoint a, DeskPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}

Lean Lean::of(const Feelings& feelings)
{
    const double rest = clampTo(feelings.rest / 0.3, 0.0, 1.0);
    const double wary = feelings.wary();
    return {
        clampTo(wary * (1.2 - 0.4 * rest), 0.0, 1.0),
        clampTo(feelings.glow() * (0.5 + 0.5 * rest) * feelings.cling * (1.0 - wary), 0.0, 1.0),
        feelings.zest,
    };
}

void Closeness::see(std::int64_t ms, bool fresh, double x, double y)
{
    // Has to precede the update of lastSeenAt, as it needs the gap to the previous sample.
    moving = !fresh && lastSeenAt != 0 && ms - lastSeenAt < movingGapMs;
    if (smoothAt != 0) {
        // The old average fades with elapsed time, not per sample: after 30 s the new position
        // weighs 1 - 1/e, about 63%.
        const double k = std::exp(static_cast<double>(smoothAt - ms) / smoothingMs);
        smoothX += (x - smoothX) * (1.0 - k);
        smoothY += (y - smoothY) * (1.0 - k);
    } else {
        smoothX = x;
        smoothY = y;
    }
    smoothAt = ms;
    lastX = x;
    lastY = y;
    lastSeenAt = ms;
    if (fresh)
        follows = 0;
}

void Closeness::touched(std::int64_t ms, double x, double y)
{
    lastTouch = ms;
    see(ms, true, x, y);
}

std::optional<NearStep> Closeness::react(std::int64_t ms, bool fresh, const Lean& lean, double cx, double cy,
    double r1, double r2, double size)
{
    const double d = std::hypot(lastX - cx, lastY - cy);
    if (lean.avoid > 0.0) {
        if (d >= 2.6 * size || (lastSidle != 0 && ms - lastSidle <= sidleEveryMs))
            return std::nullopt;
        // Stamped before the draw, so a failed draw also costs the full wait; follow and approach
        // do the same.
        lastSidle = ms;
        if (r1 >= 0.65 * lean.avoid + 0.25)
            return std::nullopt;
        const double angle = std::atan2(cy - lastY, cx - lastX) + (r2 < 0.5 ? -sidleTurnRad : sidleTurnRad);
        const double reach = size * (0.75 * lean.avoid + 0.35);
        return NearStep { NearKind::sidle, cx + reach * std::cos(angle), cy + reach * std::sin(angle),
            1.2 + 0.4 * lean.avoid };
    }
    // Past this test d is above zero for a non-negative size, which the divisions by d below need.
    if (lean.approach <= 0.0 || d <= keepOffSizes * size)
        return std::nullopt;
    if (moving) {
        if (d > 3.5 * size || follows >= maxFollows || (lastFollow != 0 && ms - lastFollow <= followEveryMs))
            return std::nullopt;
        lastFollow = ms;
        if (r1 >= lean.approach * clampTo(lean.zest, 0.5, 1.5) * 0.7)
            return std::nullopt;
        ++follows;
        // Stops at the keep-off ring: with size 100 and d 170 the step is 20, not 45.
        const double step = std::min(d - keepOffSizes * size, 0.45 * size);
        return NearStep { NearKind::follow, cx + (lastX - cx) / d * step, cy + (lastY - cy) / d * step, 1.0 };
    }
    if (!fresh || (lastApproach != 0 && ms - lastApproach <= approachEveryMs))
        return std::nullopt;
    // A far cursor is approached only after ten minutes without a touch or an approach attempt.
    if (d > 5.0 * size && ms - std::max(lastApproach, lastTouch) < quietBeforeFarMs)
        return std::nullopt;
    lastApproach = ms;
    if (r1 >= 0.8 * lean.approach)
        return std::nullopt;
    return NearStep { NearKind::approach, lastX + (cx - lastX) / d * keepOffSizes * size,
        lastY + (cy - lastY) / d * keepOffSizes * size, 1.0 - 0.2 * lean.approach };
}

Trip Closeness::trip(DeskPoint reference, const Lean& lean, DeskPoint from, DeskPoint to, double size, double r1,
    double r2)
{
    // The quarter-size margin ignores small gains: with size 100, going from 300 to 280 away is
    // not nearer.
    const bool nearer = distance(from, reference) - 0.25 * size > distance(to, reference);
    if (lean.avoid > 0.0)
        return { nearer ? 1.0 + 0.8 * lean.avoid : 1.0, nearer && r1 < 0.6 * lean.avoid, r2 < 0.5 * lean.avoid };
    if (lean.approach > 0.0 && nearer)
        return { 1.0 - 0.2 * lean.approach, false, false };
    return {};
}

DeskPoint Closeness::spot(std::span<const DeskPoint> candidates, const Lean& lean, DeskPoint pet,
    DeskPoint reference, double size, double scale)
{
    if (candidates.empty())
        return pet;
    // The cap of 0.75 leaves at least a quarter of the score to the distance from the pet, where
    // farther wins.
    const double l = 0.75 * std::max(lean.avoid, lean.approach);
    const double sign = lean.avoid >= lean.approach ? 1.0 : -1.0;
    const double across = scale > 0.0 ? scale : 1.0;
    DeskPoint best = candidates.front();
    double bestScore = -INFINITY;
    for (const DeskPoint candidate : candidates) {
        double score = (1.0 - l) * distance(candidate, pet) / across + l * sign * distance(candidate, reference) / across;
        // While distances stay within one diagonal, this puts a spot inside the ring at -l or
        // below and the others at -l or above.
        if (sign < 0.0 && l > 0.0 && distance(candidate, reference) < keepOffSizes * size)
            score -= 1.0;
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (lean.approach > lean.avoid) {
        const double pull = 0.5 * lean.approach;
        best = { best.x + (reference.x - best.x) * pull, best.y + (reference.y - best.y) * pull };
        const double d = distance(best, reference);
        // The pull can end inside the ring, so the point is pushed back out, away from the
        // reference. If both coincide, the pet's side is used, then plain right.
        if (d < keepOffSizes * size) {
            DeskPoint away { best.x - reference.x, best.y - reference.y };
            double length = d;
            if (length == 0.0) {
                away = { pet.x - reference.x, pet.y - reference.y };
                length = std::hypot(away.x, away.y);
            }
            if (length == 0.0) {
                away = { 1.0, 0.0 };
                length = 1.0;
            }
            best = { reference.x + away.x / length * keepOffSizes * size,
                reference.y + away.y / length * keepOffSizes * size };
        }
    }
    return best;
}

}
