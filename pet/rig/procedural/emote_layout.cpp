/*
 * Computes where each symbol of an emote lies, with its turn, size and alpha, from the play's
 * progress and seed alone. Nothing is stored between calls, so the same arguments give the same
 * layout and separate callers agree on it. Repeating symbols run on a phase, the progress plus an
 * offset per index, wrapped into one cycle. The tear and the bolt instead follow fixed stages of
 * the progress, and the bolt's spine, branches and ribbons are built from one another in that
 * order.
 */
#include "pet/rig/procedural/emote_layout.h"

#include "toolkit/numbers.h"
#include "toolkit/timing_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo::emote {

namespace {

constexpr double pi = std::numbers::pi;

// Rounds down, so negative input wraps as well: -0.25 gives 0.75. Jitter can push a phase below 0.
double frac(double x)
{
    return x - std::floor(x);
}

}

double fade(double p)
{
    // The two slopes meet at 1 where p is 0.15; at 0.575 the fade is back to 0.5. The clamp covers
    // progress outside 0..1.
    return clampTo(p < 0.15 ? p / 0.15 : (1 - p) / 0.85, 0.0, 1.0);
}

double jitter(double r, int k)
{
    return std::sin(97.13 * r + 41.77 * k);
}

int heartCount(double r)
{
    return r > 0.55 ? 4 : 3;
}

Mark heart(int i, int n, QPointF c, double u, double p, double r)
{
    const auto J = [r](int k) { return jitter(r, k); };
    // The share i / n spaces the hearts evenly over the cycle before the jitter shifts them. Alpha
    // falls to 0 as the phase nears 1, so a heart is gone before it jumps back to the bottom.
    const double phase = frac(p + static_cast<double>(i) / n + 0.11 * J(i));
    // Columns are centred on the face: three hearts stand at -1.1, 0 and 1.1 u, four at -1.65 to
    // 1.65 u, before sway and jitter.
    return {
        .at = { c.x() + (i - (n - 1) / 2.0) * 1.1 * u + 0.15 * u * std::sin(6 * phase + i) + 0.25 * u * J(i + 7),
            c.y() - 1.6 * u - phase * u * (1.4 + 0.25 * J(i + 3)) },
        .turn = 0.42 * std::sin(3.1 * phase + 2 * i + 6 * r) + 0.25 * J(i + 17),
        .size = 0.3 * u * (0.7 + 0.5 * phase) * (1 + 0.15 * J(i + 11)),
        .alpha = fade(p) * (1 - phase),
    };
}

int sparkleCount(double r)
{
    return r > 0.62 ? 6 : 5;
}

Sparkle sparkle(int i, int n, QPointF c, double u, double p, double r)
{
    const auto J = [r](int k) { return jitter(r, k); };
    const double swell = std::sin(pi * p);
    const double angle = 2 * pi * i / n + 2 * p + 2 * pi * r + 0.25 * J(i);
    const double rho = u * (1.5 + 0.5 * swell + 0.225 * J(i + 5));
    // Moves the five-pointed stars by the seed: indices 0 and 3 up to r = 0.5, 2 and 5 above it.
    const int shifted = r > 0.5 ? i + 1 : i;
    return {
        .mark = {
            .at = { c.x() + 1.6 * rho * std::cos(angle), c.y() + rho * std::sin(angle) },
            .turn = p * (2.4 + 1.5 * J(i + 19)) + 1.7 * i,
            .size = 0.22 * u * (1 + 0.225 * J(i + 13)),
            .alpha = clampTo(fade(p) * (0.55 + 0.45 * std::sin(4 * pi * p + 2.1 * i + 5 * r)), 0.0, 1.0),
        },
        .points = shifted % 3 == 0 ? 5 : 4,
    };
}

int sweatCount(double r)
{
    return r > 0.5 ? 3 : 2;
}

Drop sweat(int i, QPointF c, double u, double p, double r)
{
    // Squaring the phase below makes the drop speed up as it falls, from 0.75 u above the centre
    // to 1.15 u below.
    const double phase = frac(p + 0.31 * i + 0.1 * jitter(r, i));
    return {
        .at = { c.x() + u * (1.1 + 0.25 * jitter(r, i + 4)), c.y() - 0.75 * u + 1.9 * u * phase * phase },
        .size = u * (0.14 + 0.12 * std::min(1.0, 3 * phase)),
        .stretch = 1 + 0.7 * phase,
        .alpha = fade(p) * (1 - 0.5 * phase),
    };
}

Mark sleepZ(int i, QPointF c, double u, double p, double r)
{
    const double phase = frac(p + 0.33 * i);
    return {
        .at = { c.x() + u * (1.35 + 0.15 * jitter(r, i)) + 0.28 * u * std::sin(3 * phase + 2.1 * i + 5 * r),
            c.y() - u - 1.5 * u * phase },
        .turn = 0.3 * std::sin(2.4 * phase + i),
        .size = u * (0.2 + 0.3 * phase),
        .alpha = 0.85 * fade(p) * (1 - phase),
    };
}

Mark note(int i, QPointF c, double u, double p, double r)
{
    const double phase = frac(p + 0.5 * i + 0.09 * jitter(r, i));
    const double w = std::sin(2.2 * pi * phase + 2.4 * i + 4 * r);
    // One swing drives both the sideways shift and the turn, so the note tilts the way it moves.
    return {
        .at = { c.x() + u * (1.25 + 0.2 * jitter(r, i + 6)) + 0.3 * u * w, c.y() - u - 1.6 * u * phase },
        .turn = 0.35 * w,
        .size = u * (0.22 + 0.14 * phase),
        .alpha = fade(p) * clampTo(std::sin(pi * phase), 0.25, 1.0),
    };
}

Tear tear(QPointF c, double u, double p, double r)
{
    // Fades in over the first tenth and then stays at 1, as the tear must still be seen when it
    // lands late in the play.
    const double f = clampTo(p / 0.1, 0.0, 1.0);
    const double x = c.x() - 0.74 * u + 0.08 * u * jitter(r, 1);
    const double top = c.y() + 0.35 * u;
    const double bottom = top + 0.12 * u;
    Tear out;
    // The drop swells in place first. At the end of this stage it is 0.12 u below the top with
    // size 0.24 u, which is where and how the falling stage begins.
    if (p < 0.45) {
        const double v = p / 0.45;
        out.hasDrop = true;
        out.drop = {
            .at = { x + 0.02 * u * v * std::sin(p * (26 - 14 * v)), top + 0.12 * u * v * v },
            .size = u * (0.08 + 0.16 * v),
            .stretch = 1.0,
            .alpha = f * (0.5 + 0.5 * v),
        };
        return out;
    }
    // The fall runs from progress 0.45 to 0.85 and speeds up: at 0.65, w is 0.5 and the drop has
    // covered a quarter of its 1.85 u.
    const double w = clampTo((p - 0.45) / 0.4, 0.0, 1.0);
    const double y = bottom + 1.85 * u * w * w;
    out.trail = QLineF(x, top, x, y - 0.25 * u);
    out.trailAlpha = 0.22 * f * (1 - w);
    if (w < 1) {
        out.hasDrop = true;
        out.drop = { .at = { x, y }, .size = 0.24 * u, .stretch = 1 + 1.1 * w, .alpha = f };
    }
    if (p >= 0.85) {
        out.splashing = true;
        const double z = clampTo((p - 0.85) / 0.15, 0.0, 1.0);
        const double g = 1 - z;
        for (int i = 0; i < 5; ++i) {
            // Negative angles point up on the screen, so the five dots fan out from 0.14 pi to
            // 0.86 pi above the landing place. They slow down as they spread, and shrink to radius
            // 0 at the end.
            const double angle = -pi * (0.14 + 0.18 * i);
            const double d = u * (0.55 + 0.15 * jitter(r, i + 3)) * (1 - g * g);
            out.splash[static_cast<std::size_t>(i)] = {
                .centre = { x + d * std::cos(angle), bottom + 1.85 * u + 0.45 * d * std::sin(angle) },
                .radius = 0.06 * u * g,
                .alpha = 0.75 * g,
            };
        }
    }
    return out;
}

Bolt bolt(double p)
{
    // Between the windows the flicker stays 0 and the bolt is dark. Growth is complete at p =
    // 0.3125, inside the first dark gap, so the bolt comes back at full length at 0.36.
    double flicker = 0.0;
    if (p < 0.3)
        flicker = 1.0;
    if (p >= 0.36 && p < 0.48)
        flicker = std::max(flicker, 0.85);
    if (p >= 0.55 && p < 0.62)
        flicker = std::max(flicker, 1.0);
    if (p >= 0.7 && p < 0.78)
        flicker = std::max(flicker, 0.5);
    return {
        .grow = clampTo(3.2 * p, 0.0, 1.0),
        .flicker = flicker,
        .level = clampTo(fade(p) * flicker, 0.0, 1.0),
    };
}

std::array<QPointF, spinePointCount> boltSpine(QPointF c, double u, double r)
{
    std::array<QPointF, spinePointCount> spine;
    // The points step down evenly from 2.5 u to 0.1 u above the centre; only their sideways place
    // depends on the seed.
    for (int k = 0; k < spinePointCount; ++k)
        spine[static_cast<std::size_t>(k)]
            = { c.x() + 0.2 * u + 0.375 * u * std::sin(53.1 * r + 2.7 * k), c.y() - 2.5 * u + 0.48 * u * k };
    return spine;
}

Branch boltBranch(const std::array<QPointF, spinePointCount>& spine, int j, double u)
{
    switch (j) {
    case 0: {
        const QPointF from = spine[2];
        return { { from, from + QPointF(0.42 * u, 0.3 * u), from + QPointF(0.66 * u, 0.72 * u) }, 3 };
    }
    case 1: {
        const QPointF from = spine[3];
        return { { from, from + QPointF(-0.46 * u, 0.34 * u), from + QPointF(-0.62 * u, 0.86 * u) }, 3 };
    }
    // Any other index gets this last branch. Its third point is a filler that the count of 2 keeps
    // out of the span.
    default: {
        const QPointF from = spine[4];
        return { { from, from + QPointF(0.3 * u, 0.4 * u), QPointF() }, 2 };
    }
    }
}

bool branchShows(int j, double grow)
{
    return 0.45 + 0.16 * j < grow;
}

int keptPoints(int count, double grow)
{
    if (count <= 0)
        return 0;
    // A lone point gives last = 0, the loop does not run and nothing is divided by it. With six
    // points and grow 0.5, the shares 0.2 and 0.4 pass, so three are kept.
    const int last = count - 1;
    int kept = 1;
    for (int i = 1; i <= last; ++i) {
        if (static_cast<double>(i) / last <= grow)
            kept = i + 1;
    }
    return kept;
}

void taperedRibbonInto(QPainterPath& out, std::span<const QPointF> points, double grow, double width, double taper)
{
    out.clear();
    const int count = static_cast<int>(points.size());
    const int kept = keptPoints(count, grow);
    if (kept < 2)
        return;
    // Direction and taper are measured on the whole line, not the kept part, so points already
    // shown keep their width and slant while the bolt grows.
    const int last = count - 1;
    // Each kept point's offset to its left edge; the right edge is the mirror.
    std::array<QPointF, 16> offsets;
    // The offsets hold 16 points, so a longer line is cut there.
    const int n = std::min(kept, static_cast<int>(offsets.size()));
    for (int i = 0; i < n; ++i) {
        QPointF along(0, 0);
        if (i > 0)
            along += points[static_cast<std::size_t>(i)] - points[static_cast<std::size_t>(i - 1)];
        if (i < last)
            along += points[static_cast<std::size_t>(i + 1)] - points[static_cast<std::size_t>(i)];
        double length = std::hypot(along.x(), along.y());
        // Coinciding points, or segments that cancel out, have no direction; straight down stands
        // in and avoids dividing by zero.
        if (length < 1e-6) {
            along = QPointF(0, 1);
            length = 1;
        }
        const QPointF normal(-along.y() / length, along.x() / length);
        const double half = 0.5 * width * (1 - taper * i / last);
        offsets[static_cast<std::size_t>(i)] = normal * half;
    }
    out.moveTo(points[0] + offsets[0]);
    for (int i = 1; i < n; ++i)
        out.lineTo(points[static_cast<std::size_t>(i)] + offsets[static_cast<std::size_t>(i)]);
    for (int i = n - 1; i >= 0; --i)
        out.lineTo(points[static_cast<std::size_t>(i)] - offsets[static_cast<std::size_t>(i)]);
    out.closeSubpath();
}

double markPop(double p)
{
    return p < 0.22 ? easeOutBack(p / 0.22) : 1.0;
}

QPointF markCentre(QPointF c, double u, double r)
{
    return { c.x() + u * (1.5 + 0.175 * jitter(r, 2)), c.y() - u * (1.7 + 0.15 * jitter(r, 3)) };
}

double markTurn(double p, double r)
{
    return 0.18 * (1 - 0.5 * p) * std::sin(7 * p + 6 * r);
}

Mark confetti(int i, QPointF c, double u, double p)
{
    const double m = 0.6180339887 * i;
    // Fixed steps of m scatter the columns: pieces 0, 1 and 2 get h = 0, 0.618 and 0.236. No seed
    // enters, so the layout is the same in every play.
    const double h = frac(m);
    const double phase = frac(p * (0.7 + 0.8 * frac(3 * m)) + m);
    // Zero at both ends of the phase, which hides a piece's jump from the bottom back to the top.
    const double shown = clampTo(std::sin(pi * phase), 0.0, 1.0);
    return {
        .at = { c.x() + (2 * h - 1) * 2.6 * u, c.y() - 2.2 * u + 4.6 * u * phase },
        .turn = floorMod(6 * p + 11 * m, 2 * pi),
        .size = 0.2 * u,
        .alpha = shown <= 0.02 ? 0.0 : 0.95 * shown,
    };
}

}
