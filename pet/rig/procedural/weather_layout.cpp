/*
 * Works out where stars, fog, rain, snow, clouds and floating symbols sit at time t, keeping no
 * state between calls. Hashes of fixed index multiples give each mark its own place and pace,
 * sines add the swaying, and wrapping the distance travelled brings marks round again. Some
 * results feed the next call: a rain layer goes into rainDrop, and a cloud into cloudPuff through
 * addCloudOutline. Those calls need the same t, index and strength as the first, or the pieces
 * stop matching.
 */
#include "pet/rig/procedural/weather_layout.h"

#include "pet/rig/unit_hash.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo::weather {

namespace {

constexpr double pi = std::numbers::pi;

double u(std::int64_t n)
{
    return unitHash(n);
}

// Rain and drifts enter and leave through this margin beyond the canvas.
constexpr double rainMargin = 60.0;
constexpr double snowMargin = 20.0;
constexpr double flashPeriod = 7.0;
constexpr double flashLength = 0.18;

}

QRectF washRect(QSizeF size)
{
    return { -size.width(), -size.height(), 3 * size.width(), 3 * size.height() };
}

// This is 0.3 of fogWashBottom at any k (0.015 / 0.05 and 0.03 / 0.1). The painter's gradient has
// that 0.3 built in and takes only the bottom alpha, so the ratio must change in both places.
double fogWashTop(double k)
{
    return 0.015 + 0.03 * k;
}

double fogWashBottom(double k)
{
    return 0.05 + 0.1 * k;
}

FogBank fogBank(int i, double t, double k, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double speed = 0.012 + 0.045 * u(173 * i);
    const double way = i % 2 != 0 ? -1.0 : 1.0;
    // Wrapping at 1.5 and then taking off 0.25 carries the oval's middle from a quarter width left
    // of the canvas to a quarter width right of it. Odd banks travel the other way.
    const double across = floorMod(u(179 * i) + t * speed * way, 1.5);
    const double x = (across - 0.25) * w;
    const double breathe = std::sin(t * (0.15 + 0.2 * u(197 * i)) + i);
    const double bob = std::sin(0.16 * t + i);
    const double width = w * (0.45 + 0.85 * u(193 * i));
    const double y0 = h * (0.05 + 0.9 * u(181 * i));
    const double depth = h * (0.016 + 0.05 * u(191 * i));
    // The breathing factor runs from 0.1 to 1, so a bank dims but never vanishes: at k = 1 its
    // alpha moves between 0.012 and 0.12.
    return {
        .oval = { x, y0 + bob * 0.012 * h },
        .width = width,
        .height = depth,
        .alpha = (0.05 + 0.07 * k) * (0.55 + 0.45 * breathe),
    };
}

Dot star(int i, double t, QSizeF size)
{
    const double twinkle = 0.5 + 0.5 * std::sin(1.6 * t + i);
    return {
        .centre = { u(83 * i) * size.width(), u(89 * i) * size.height() },
        .radius = starRadius,
        .alpha = 0.7 * (0.35 + 0.65 * twinkle),
    };
}

double rainStrength(bool storm, double k)
{
    return storm ? 1.0 : k;
}

RainLayer rainLayer(bool front, double t, double strength)
{
    const int back = static_cast<int>(roundHalfAway(46 * strength + 10));
    // The weights add up to 1, so the sway stays within -1 to 1 and the wind within 16 units in
    // front and 9 behind. Both layers share it and so lean together.
    const double sway = 0.6 * std::sin(0.23 * t) + 0.4 * std::sin(0.07 * t);
    if (front) {
        return {
            .count = static_cast<int>(roundHalfAway(0.45 * back)),
            .width = 2.1,
            .alpha = 0.55 * (0.45 + 0.55 * strength),
            .wind = sway * 16,
            .length = 22 * (0.7 + 0.6 * strength),
            .speed = 420,
            .salt = 211,
        };
    }
    return {
        .count = back,
        .width = 1.3,
        .alpha = 0.32 * (0.45 + 0.55 * strength),
        .wind = sway * 9,
        .length = 13 * (0.7 + 0.6 * strength),
        .speed = 240,
        .salt = 97,
    };
}

QLineF rainDrop(const RainLayer& layer, int j, double t, double strength, QSizeF size)
{
    const std::int64_t q = layer.salt;
    const double fall = t * layer.speed * (0.75 + 0.5 * u(q * j)) * (0.55 + 0.65 * strength);
    // The wrap happens out of sight: tops run from -30 to 30 below the canvas, and the longest
    // drop, 22 * 1.3 = 28.6 at full strength, still ends above the canvas when its top is at -30.
    // Longer drops need a larger rainMargin.
    const double y = floorMod(u(q * j + 2) * size.height() + fall, size.height() + rainMargin);
    const double x = u(q * j + 1) * (size.width() + rainMargin) - rainMargin / 2 + layer.wind;
    const double top = y - rainMargin / 2;
    return { x, top, x - 0.22 * layer.length + 0.1 * layer.wind, top + layer.length };
}

double stormFlash(double t)
{
    const double tau = floorMod(t, flashPeriod);
    return tau < flashLength ? 0.3 * (1 - tau / flashLength) : 0.0;
}

int snowFlakeCount(double k)
{
    return static_cast<int>(roundHalfAway(44 * k + 10));
}

Dot snowFlake(int i, double t, double k, QSizeF size)
{
    const double sway = std::sin(t * (0.35 + 0.75 * u(131 * i)) + 1.3 * i);
    // One depth scales size, speed and alpha together, so small flakes also tend to fall slower
    // and look fainter.
    const double depth = 0.45 + 0.55 * u(137 * i);
    const double fall = t * (22 + 46 * u(107 * i)) * (0.6 + 0.7 * k) * depth;
    const double y = floorMod(u(113 * i) * size.height() + fall, size.height() + snowMargin);
    const double x = u(109 * i) * size.width() + sway * (10 + 22 * u(139 * i));
    return {
        .centre = { x, y - snowMargin / 2 },
        .radius = (1 + 2 * u(127 * i)) * depth,
        .alpha = (0.35 + 0.5 * depth) * (0.5 + 0.5 * k),
    };
}

Cloud cloud(int h, double t, double k, QSizeF size)
{
    // The cloud's scale also enters its speed, so bigger clouds tend to drift faster.
    const double w = 0.62 + 0.9 * u(163 * h);
    const double across = floorMod(u(151 * h) + t * (0.006 + 0.006 * u(149 * h)) * (0.6 + 0.7 * w), 1.4);
    return {
        .x = (across - 0.2) * size.width(),
        .base = size.height() * (0.14 + 0.55 * u(157 * h)),
        .alpha = (0.15 + 0.18 * k) * (0.7 + 0.5 * u(167 * h)),
        .width = 0.4 * size.width() * w,
        .puff = 0.05 * size.height() * w,
    };
}

Puff cloudPuff(const Cloud& c, int h, int j, double t)
{
    // Kept as a double so that j / last below is a true fraction, 0 for the first puff and 1 for
    // the last.
    const double last = cloudPuffCount - 1;
    const double p = c.puff;
    // The sine arch makes puffs small at the ends (0.25 p) and large in the middle (about 1.2 p),
    // before the hash varies them and a slow pulse of a tenth is added.
    const double r = p * (0.95 * std::sin(pi * j / last) + 0.25) * (0.55 + 0.9 * u(17 * j + 400 * h))
        * (1 + 0.1 * std::sin(t * (0.2 + 0.35 * u(j + 500 * h)) + 0.9 * j));
    return {
        .centre = { c.x + (j / last - 0.5) * c.width, c.base - 0.82 * r - u(j + 600 * h) * 0.35 * p },
        .radius = r,
    };
}

void addCloudOutline(QPainterPath& out, const Cloud& c, int h, double t, double step, double grow)
{
    constexpr int maxSamples = 240;
    std::array<Puff, cloudPuffCount> puffs;
    const double baseLeft = c.x - c.width / 2 - grow;
    const double baseRight = c.x + c.width / 2 + grow;
    const double baseTop = c.base - 0.7 * c.puff - grow;
    const double baseBottom = c.base + grow;
    double left = baseLeft;
    double right = baseRight;
    for (int j = 0; j < cloudPuffCount; ++j) {
        Puff puff = cloudPuff(c, h, j, t);
        puff.radius += grow;
        puffs[static_cast<std::size_t>(j)] = puff;
        left = std::min(left, puff.centre.x() - puff.radius);
        right = std::max(right, puff.centre.x() + puff.radius);
    }
    // Written as negated comparisons so that NaN is turned away too.
    if (!(right > left) || !(step > 0))
        return;
    // With a step of 3, a span of 300 gives 100 samples, while a span of 900 is held to 240,
    // spaced 3.75 apart.
    const int samples = clampTo(static_cast<int>(std::ceil((right - left) / step)), 16, maxSamples);
    std::array<QPointF, maxSamples + 1> bottoms;
    int kept = 0;
    for (int i = 0; i <= samples; ++i) {
        const double x = left + (right - left) * i / samples;
        // Starting from opposite infinities leaves top above bottom only if no shape covers the
        // column, which is the test for skipping it.
        double top = HUGE_VAL;
        double bottom = -HUGE_VAL;
        if (x >= baseLeft && x <= baseRight) {
            top = baseTop;
            bottom = baseBottom;
        }
        for (const Puff& puff : puffs) {
            const double dx = x - puff.centre.x();
            // Half the circle's chord at this column, squared: radius 5 at distance 3 gives 16, so
            // the circle reaches 4 up and 4 down.
            const double reach = puff.radius * puff.radius - dx * dx;
            if (reach < 0)
                continue;
            const double half = std::sqrt(reach);
            top = std::min(top, puff.centre.y() - half);
            bottom = std::max(bottom, puff.centre.y() + half);
        }
        // A column that no shape covers (a gap at the thin ends) is bridged over.
        if (top > bottom)
            continue;
        // Tests kept rather than i, since the first columns may have been skipped and the subpath
        // must still open with a move.
        if (kept == 0)
            out.moveTo(x, top);
        else
            out.lineTo(x, top);
        bottoms[static_cast<std::size_t>(kept++)] = { x, bottom };
    }
    for (int i = kept - 1; i >= 0; --i)
        out.lineTo(bottoms[static_cast<std::size_t>(i)]);
    out.closeSubpath();
}

Glyph sleepZ(int i, double t, double e, QPointF centre, double unit, double width)
{
    // The thirds space the three Z's evenly through a rise of about 3.3 seconds; they follow
    // zCount.
    const double rise = floorMod(0.3 * t + i / 3.0, 1.0);
    const double side = centre.x() > width / 2 ? -1.0 : 1.0;
    return {
        .at = { centre.x() + side * unit * (1.15 + 0.55 * rise), centre.y() - unit * (0.55 + 1.9 * rise) },
        .turn = 0.0,
        .size = 0.4 * unit * (0.5 + 0.9 * rise),
        .alpha = 0.8 * e * std::sin(pi * rise),
    };
}

Glyph soundGlyph(int i, double t, double e, QPointF centre, double unit)
{
    const double rise = floorMod(t * (0.11 + 0.055 * u(37 * i)) + u(91 * i), 1.0);
    // One sway drives both the sideways shift and the turn, so a symbol tilts in step with its
    // swing.
    const double sway = std::sin(1.4 * pi * rise + 2.1 * i);
    return {
        .at = { centre.x() + unit * (4 * u(131 * i) - 2) + 0.5 * unit * sway, centre.y() + unit * (1.3 - 3.4 * rise) },
        .turn = 0.22 * sway,
        .size = unit * (0.34 + 0.12 * u(53 * i)),
        .alpha = 0.8 * e * std::sin(pi * rise),
    };
}

}
