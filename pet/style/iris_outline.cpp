/*
 * Gives each iris shape a radius for any direction and turns a blend of two shapes into a closed
 * path. Circle, flower and slit come straight from formulas, while star and heart are sampled as
 * curves, measured along 96 rays by tableOf and kept as tables from their first use. pathInto
 * steps through the same 96 directions, asks radiusAt for both shapes, blends the two radii and
 * places the point. Apart from those two tables nothing is remembered between calls, so calls may
 * come in any order.
 */
#include "pet/style/iris_outline.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
// Rays stand 3.75 degrees apart. Entry k of a table is the radius at k * step, so the angles
// pathInto asks for land on table entries and not between them, rounding aside.
constexpr double step = twoPi / IrisOutline::tableSize;

// The slit is an upright ellipse this much narrower than it is tall.
constexpr double slitWidth = 0.34;
// The flower's petals dip this far between their tips.
constexpr double petalDip = 0.22;

// Neighbouring segments share a point, so segment n spans indices 3n to 3n + 3 and 8 segments need
// 25 points. The last point repeats the first, which closes the curve.
constexpr std::array<QPointF, IrisOutline::heartPointCount> heart {
    QPointF(0, -0.4992),
    QPointF(0.0662, -0.6914), QPointF(0.2332, -0.8315), QPointF(0.434, -0.8632),
    QPointF(0.6349, -0.895), QPointF(0.8369, -0.8134), QPointF(0.9593, -0.651),
    QPointF(1.0816, -0.4886), QPointF(1.1044, -0.2719), QPointF(1.0185, -0.0876),
    QPointF(0.841, 0.2931), QPointF(0.3, 0.8), QPointF(0, 1),
    QPointF(-0.3, 0.8), QPointF(-0.841, 0.2931), QPointF(-1.0185, -0.0876),
    QPointF(-1.1044, -0.2719), QPointF(-1.0816, -0.4886), QPointF(-0.9593, -0.651),
    QPointF(-0.8369, -0.8134), QPointF(-0.6349, -0.895), QPointF(-0.434, -0.8632),
    QPointF(-0.2332, -0.8315), QPointF(-0.0662, -0.6914), QPointF(0, -0.4992),
};

// Ten corners of 65 samples give 650 points. A quadratic never reaches its control point, so a tip
// ends near radius 0.90 and not 1; the scaling at the end of tableOf brings the peak back to 1.
IrisOutline::Table buildStarTable()
{
    // Each rounded corner is a quadratic from its first point to its last with the
    // corner as control, sampled 65 times; the gaps between corners are the edges.
    constexpr int samplesPerCorner = 65;
    const std::vector<QPointF> star = IrisOutline::softStar(5, 0.42);
    std::vector<QPointF> samples;
    samples.reserve(star.size() / 3 * samplesPerCorner);
    for (std::size_t i = 0; i + 2 < star.size(); i += 3) {
        const QPointF a = star[i];
        const QPointF c = star[i + 1];
        const QPointF b = star[i + 2];
        for (int k = 0; k < samplesPerCorner; ++k) {
            const double s = k / 64.0;
            const double u = 1.0 - s;
            samples.push_back(a * (u * u) + c * (2 * u * s) + b * (s * s));
        }
    }
    return IrisOutline::tableOf(samples, false);
}

IrisOutline::Table buildHeartTable()
{
    constexpr int samplesPerSegment = 257;
    std::vector<QPointF> samples;
    samples.reserve(8 * samplesPerSegment);
    for (int segment = 0; segment < 8; ++segment) {
        const QPointF p0 = heart[3 * segment];
        const QPointF p1 = heart[3 * segment + 1];
        const QPointF p2 = heart[3 * segment + 2];
        const QPointF p3 = heart[3 * segment + 3];
        for (int k = 0; k < samplesPerSegment; ++k) {
            // s takes both 0 and 1, so a segment's last sample equals the next one's first. The
            // zero-length piece between them has no direction, and tableOf skips it.
            const double s = k / 256.0;
            const double u = 1.0 - s;
            samples.push_back(p0 * (u * u * u) + p1 * (3 * u * u * s) + p2 * (3 * u * s * s) + p3 * (s * s * s));
        }
    }
    // The heart reaches further below the origin than above it, so it is centred here. Its table
    // therefore describes a shifted and rescaled copy of heartPoints, not the same coordinates.
    return IrisOutline::tableOf(samples, true);
}

// Angle of a point about the origin: 0 straight up, clockwise with y down, in [0, 2pi).
double angleOf(QPointF p)
{
    // Swapping the usual atan2 arguments puts zero at the top: (0, -1) gives 0 and (1, 0) gives pi
    // / 2. For (-1, 0) atan2 gives -pi / 2, which wraps to 3 pi / 2.
    return floorMod(std::atan2(p.x(), -p.y()), twoPi);
}

}

const std::array<QPointF, IrisOutline::heartPointCount>& IrisOutline::heartPoints()
{
    return heart;
}

const IrisOutline::Table& IrisOutline::starTable()
{
    // A function-local static is built once, even when threads race to the first call, and the
    // returned reference stays valid while the program runs.
    static const Table table = buildStarTable();
    return table;
}

const IrisOutline::Table& IrisOutline::heartTable()
{
    static const Table table = buildHeartTable();
    return table;
}

double IrisOutline::radiusAt(IrisShape shape, double angle)
{
    switch (shape) {
    case IrisShape::circle:
        return 1.0;
    case IrisShape::star:
        return lookup(starTable(), angle);
    case IrisShape::heart:
        return lookup(heartTable(), angle);
    case IrisShape::flower:
        // The absolute cosine peaks six times a turn, making six petals: radius 1 at 0 degrees,
        // 0.78 at 30, and 1 again at 60.
        return 1.0 - (1.0 - std::abs(std::cos(3.0 * angle))) * petalDip;
    case IrisShape::slit: {
        const double c = std::cos(angle);
        const double s = std::sin(angle) / slitWidth;
        // Polar form of an ellipse with half-height 1 and half-width slitWidth: straight up gives
        // 1, sideways gives 0.34.
        return 1.0 / std::sqrt(c * c + s * s);
    }
    }
    // Reached only by a value outside the named shapes, which is then treated as a circle.
    return 1.0;
}

double IrisOutline::lookup(const Table& table, double angle)
{
    if (!std::isfinite(angle))
        return table[0];
    // x counts in table entries. Half a step left of the top gives 95.5, halfway between entry 95
    // and entry 0.
    const double x = floorMod(angle, twoPi) / twoPi * tableSize;
    const double base = std::floor(x);
    // The remainder matters when rounding lifts x to exactly 96, which would otherwise index past
    // the end.
    const int b = static_cast<int>(base) % tableSize;
    const double lo = table[static_cast<std::size_t>(b)];
    const double hi = table[static_cast<std::size_t>((b + 1) % tableSize)];
    return lo + (hi - lo) * (x - base);
}

IrisOutline::Table IrisOutline::tableOf(std::span<const QPointF> samples, bool centre)
{
    Table table {};
    // Fewer than two samples make no segment, so the table stays all zero. Returning here also
    // keeps the extent search below from dereferencing the end of an empty span.
    if (samples.size() < 2)
        return table;

    double shift = 0.0;
    if (centre) {
        const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end(),
            [](QPointF a, QPointF b) { return a.y() < b.y(); });
        shift = (lowest->y() + highest->y()) / 2.0;
    }

    const std::size_t count = samples.size();
    for (std::size_t j = 0; j < count; ++j) {
        const QPointF p(samples[j].x(), samples[j].y() - shift);
        const QPointF q(samples[(j + 1) % count].x(), samples[(j + 1) % count].y() - shift);
        double a = angleOf(p);
        double b = angleOf(q);
        // A segment across the top: lift the smaller angle a turn so the span is short.
        if (std::abs(a - b) > std::numbers::pi) {
            if (a < b)
                a += twoPi;
            else
                b += twoPi;
        }
        const double dx = q.x() - p.x();
        const double dy = q.y() - p.y();
        // Rounding outward tests a ray or so too many, and the lambda check drops those that miss.
        // Angles 6.2 and 0.1 become 6.2 and 6.38, giving k from 94 to 98, which floorMod wraps to
        // 94, 95, 0, 1 and 2.
        const int first = static_cast<int>(std::floor(std::min(a, b) / step));
        const int last = static_cast<int>(std::ceil(std::max(a, b) / step));
        for (int k = first; k <= last; ++k) {
            const double beta = k * step;
            const double sinB = std::sin(beta);
            const double negCos = -std::cos(beta);
            const double den = dx * negCos - dy * sinB;
            // The segment is parallel to the ray or has no length, so there is no single crossing
            // to divide out.
            if (std::abs(den) < 1e-12)
                continue;
            const double lambda = (p.x() * negCos - p.y() * sinB) / -den;
            // lambda is the share of the way from p to q. The small slack keeps a ray through a
            // shared end point from slipping between both segments.
            if (lambda < -1e-9 || lambda > 1.000000001)
                continue;
            const double rho = (p.x() + dx * lambda) * sinB + (p.y() + dy * lambda) * negCos;
            // The crossing lies on the ray's backward extension or at the origin.
            if (rho <= 0)
                continue;
            double& entry = table[static_cast<std::size_t>(floorMod(k, tableSize))];
            entry = std::max(entry, rho);
        }
    }

    // Entry j mirrors entry 96 - j, such as 1 and 95. Entries 0 and 48 lie on the mirror axis and
    // need no partner.
    for (int j = 1; j < tableSize / 2; ++j) {
        const double mean = (table[j] + table[tableSize - j]) / 2.0;
        table[j] = mean;
        table[tableSize - j] = mean;
    }
    const double peak = *std::max_element(table.begin(), table.end());
    // If no ray was crossed the peak is 0, and dividing would fill the table with NaN.
    if (peak > 0) {
        for (double& entry : table)
            entry /= peak;
    }
    return table;
}

std::vector<QPointF> IrisOutline::softStar(int points, double inner)
{
    std::vector<QPointF> result;
    if (points < 1)
        return result;
    const int corners = 2 * points;
    std::vector<QPointF> vertices(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        // Even corners are tips at radius 1 and odd ones valleys at `inner`. With five points they
        // stand 36 degrees apart, starting from (0, -1).
        const double gamma = i * std::numbers::pi / points - std::numbers::pi / 2;
        const double reach = i % 2 == 0 ? 1.0 : inner;
        vertices[static_cast<std::size_t>(i)] = QPointF(std::cos(gamma), std::sin(gamma)) * reach;
    }
    result.reserve(static_cast<std::size_t>(3 * corners));
    for (int i = 0; i < corners; ++i) {
        const QPointF v = vertices[static_cast<std::size_t>(i)];
        const QPointF previous = vertices[static_cast<std::size_t>(floorMod(i - 1, corners))];
        const QPointF next = vertices[static_cast<std::size_t>((i + 1) % corners)];
        // Tips are cut deeper than valleys, so the points read round but still sharp.
        const double cut = i % 2 == 0 ? 0.3 : 0.22;
        // An edge loses 0.3 of its length at the tip and 0.22 at the valley, leaving a straight 48
        // percent. Cuts adding up to more than 1 would make neighbouring corners overlap.
        result.push_back(v + (previous - v) * cut);
        result.push_back(v);
        result.push_back(v + (next - v) * cut);
    }
    return result;
}

void IrisOutline::pathInto(QPainterPath& out, QPointF centre, IrisMorph morph, IrisSize size)
{
    out.clear();
    out.setFillRule(Qt::WindingFill);
    if ((morph.amount <= 0 && morph.from == IrisShape::circle) || (morph.amount >= 1 && morph.to == IrisShape::circle)) {
        out.addEllipse(centre, size.radius, size.radius * size.aspect);
        return;
    }
    // A NaN amount fails both comparisons above and arrives here, so it has to be dealt with
    // before the clamp.
    const double t = clampTo(finiteOr(morph.amount, 0.0), 0.0, 1.0);
    out.reserve(tableSize + 2);
    for (int i = 0; i < tableSize; ++i) {
        const double theta = i * step;
        const double from = radiusAt(morph.from, theta);
        const double to = radiusAt(morph.to, theta);
        const double rho = (from + (to - from) * t) * size.radius;
        // Aspect stretches only the vertical part, after blending. With rho 10 and aspect 1.2, the
        // top point lies 12 above the centre and the side point still 10 across.
        const QPointF point(centre.x() + rho * std::sin(theta), centre.y() - rho * std::cos(theta) * size.aspect);
        if (i == 0)
            out.moveTo(point);
        else
            out.lineTo(point);
    }
    out.closeSubpath();
}

QPainterPath IrisOutline::path(QPointF centre, IrisMorph morph, IrisSize size)
{
    QPainterPath out;
    pathInto(out, centre, morph, size);
    return out;
}

}
