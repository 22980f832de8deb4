#include "pet/rig/body_outlines.h"

#include "pet/rig/unit_hash.h"
#include "pet/style/body_outline.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo::body_outlines {

namespace {

constexpr double pi = std::numbers::pi;

// Points round an outline of a cue's own.
constexpr int pathPoints = 240;

// Into [0, pi]: how far the angle lies from straight up, either way.
double fromTop(double angle)
{
    return std::abs(floorMod(angle + pi, 2 * pi) - pi);
}

// A round body of radius `round` drawn out to a point `tip` away along the angle 0: the
// flanks run tangent from the round part to the point, and sag inward by `sag` of their
// reach between (outward when negative). `a` is the angle from the point, 0 to pi.
double pointed(double a, double round, double tip, double sag)
{
    const double tangent = std::acos(round / tip);
    if (a >= tangent)
        return round;
    return round / std::cos(tangent - a) * (1 - sag * std::sin(pi * a / tangent));
}

// The ink drop: a round foot and straight flanks, drawn in a little, up to a point.
constexpr double dropRound = 0.72;
constexpr double dropSag = 0.05;

// The seed: an oval top over a point below, its flanks full.
constexpr double seedWide = 0.74;
constexpr double seedHigh = 0.92;
constexpr double seedSag = -0.06;

// The nut: round, with a blunt point below.
constexpr double nutRound = 0.8;
constexpr double nutTip = 0.96;
constexpr double nutSag = -0.12;

// The slime: a dome that wobbles, spreading low at its sides onto a flat foot.
constexpr double slimeDome = 0.84;
constexpr double slimeWobble = 0.05;
constexpr double slimeSpread = 0.2;
constexpr double slimeSpreadAt = 2.1;
constexpr double slimeSpreadWidth = 0.5;
constexpr double slimeFoot = 0.7;

// The dust: a ball tufted all round, each tuft its own length and width.
constexpr double dustBall = 0.86;
constexpr int dustTufts = 26;
constexpr double dustShortest = 0.05;
constexpr double dustLonger = 0.1;

// The screen's case: a rounded box (a superellipse) a little wider than high.
constexpr double caseWide = 0.98;
constexpr double caseHigh = 0.86;
constexpr double caseRound = 4.0;

double slime(double angle, double phase)
{
    const double a = fromTop(angle);
    const double spread = slimeSpread * std::exp(-std::pow((a - slimeSpreadAt) / slimeSpreadWidth, 2));
    const double r = slimeDome * (1 + slimeWobble * std::sin(2 * angle) * std::cos(phase)) + spread;
    // Below the middle, no lower than the foot.
    const double down = -std::cos(a);
    return down > 0 ? std::min(r, slimeFoot / down) : r;
}

double dust(double angle)
{
    const double step = 2 * pi / dustTufts;
    const double turn = floorMod(angle, 2 * pi);
    const int nearest = static_cast<int>(std::floor(turn / step));
    double r = dustBall;
    // Only the two tufts either side of the angle reach it.
    for (int k = nearest - 1; k <= nearest + 2; ++k) {
        const int tuft = static_cast<int>(floorMod(k, dustTufts));
        const double middle = (k + 0.5 + 0.4 * signedHash(3 * tuft)) * step;
        const double half = step * (0.55 + 0.35 * unitHash(5 * tuft));
        const double off = std::abs(turn - middle) / half;
        if (off < 1)
            r = std::max(r, dustBall + (dustShortest + dustLonger * unitHash(7 * tuft)) * std::pow(1 - off, 1.6));
    }
    return r;
}

double screenCase(double angle)
{
    const double across = std::pow(std::abs(std::sin(angle)) / caseWide, caseRound);
    const double down = std::pow(std::abs(std::cos(angle)) / caseHigh, caseRound);
    return std::pow(across + down, -1 / caseRound);
}

// The outline of a cue of its own; none where the cue keeps the style's body shape.
std::optional<double> cueRadius(BodyDetail detail, double angle, double phase)
{
    switch (detail) {
    case BodyDetail::inkDrop:
        return pointed(fromTop(angle), dropRound, 1.0, dropSag);
    case BodyDetail::seed: {
        const double a = fromTop(angle);
        if (a > pi / 2)
            return pointed(pi - a, seedWide, 1.0, seedSag);
        return 1 / std::hypot(std::sin(a) / seedWide, std::cos(a) / seedHigh);
    }
    case BodyDetail::nut: {
        const double a = fromTop(angle);
        return a > pi / 2 ? pointed(pi - a, nutRound, nutTip, nutSag) : nutRound;
    }
    case BodyDetail::slime:
        return slime(angle, phase);
    case BodyDetail::dust:
        return dust(angle);
    case BodyDetail::screen:
        return screenCase(angle);
    case BodyDetail::none:
    case BodyDetail::hatching:
    case BodyDetail::brushwork:
    case BodyDetail::inkLine:
    case BodyDetail::leaf:
    case BodyDetail::sprouts:
    case BodyDetail::lantern:
    case BodyDetail::frogEyes:
        return std::nullopt;
    }
    return std::nullopt;
}

}

double radius(const EyeStyleSpec& spec, double angle, double phase)
{
    if (!std::isfinite(angle))
        angle = 0.0;
    if (!std::isfinite(phase))
        phase = 0.0;
    return cueRadius(spec.detail, angle, phase).value_or(BodyOutline::radius(spec.bodyShape, angle, phase));
}

double innerRadius(const EyeStyleSpec& spec, double angle, double phase)
{
    return spec.detail == BodyDetail::dust ? dustBall : radius(spec, angle, phase);
}

void pathInto(QPainterPath& out, const EyeStyleSpec& spec, QPointF centre, double radiusPx, double phase)
{
    if (!cueRadius(spec.detail, 0.0, 0.0)) {
        BodyOutline::pathInto(out, centre, spec.bodyShape, radiusPx, phase);
        return;
    }
    BodyOutline::polarInto(
        out, centre, radiusPx, pathPoints, [&spec, phase](double angle) { return radius(spec, angle, phase); });
}

}
