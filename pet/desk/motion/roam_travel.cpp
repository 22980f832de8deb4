/*
 * Turns a travel's progress into a position and a body pose. `eased` gives the share of the way
 * covered, and `at` lays the route's own shape over that straight run: a jump arc, bounces,
 * footsteps or a sideways bulge. The pose values use the same progress and landing times, so body
 * and path stay in step. Nothing here advances `progress`.
 */
#include "pet/desk/motion/roam_travel.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

}

void RoamLook::settle()
{
    gather = 0;
    rise = 0;
    stepPhase = -1;
}

double RoamTravel::fitBow(const RoamBox& box, double bow, double mx, double my, double nx, double ny)
{
    const double m = std::abs(bow);
    const double g = bow >= 0 ? 1 : -1;
    // Distance from (mx, my) to the nearest box edge along a direction; a component within .001 of
    // zero is skipped, as it would hardly ever reach its edge. A point already outside gives 0.
    const auto room = [&](double hx, double hy) {
        double best = std::numeric_limits<double>::max();
        if (hx > .001)
            best = std::min(best, (box.r - mx) / hx);
        if (hx < -.001)
            best = std::min(best, (box.l - mx) / hx);
        if (hy > .001)
            best = std::min(best, (box.b - my) / hy);
        if (hy < -.001)
            best = std::min(best, (box.t - my) / hy);
        return std::max(best, 0.0);
    };
    const double same = room(g * nx, g * ny);
    const double other = room(-g * nx, -g * ny);
    // The wanted side wins if the whole bulge fits, else the roomier side: a bow of 40 with 10
    // free there and 30 opposite becomes -30.
    if (same >= m)
        return g * m;
    if (other > same)
        return -g * std::min(m, other);
    return g * std::min(m, same);
}

double RoamTravel::dropRise(double t)
{
    if (t < dropLandAt)
        return 0;
    const double u = (t - dropLandAt) / (1 - dropLandAt);
    return std::abs(std::sin(2 * pi * u)) * (1 - u) * (1 - u);
}

// Lift as a share of `bow`: a dip to -.11 while crouching, an arc peaking at 1 in the air, then a
// rebound of at most .2.
double RoamTravel::jump(double t) const
{
    const double c = crouchAt;
    const double l = landAt;
    if (t < c)
        return -.11 * std::sin(pi * t / c);
    if (t < l) {
        const double u = (t - c) / (l - c);
        return 4 * u * (1 - u);
    }
    const double u = (t - l) / std::max(1 - l, .001);
    return .8 * u * (1 - u);
}

double RoamTravel::eased(double t) const
{
    switch (route) {
    case Route::hop:
    case Route::pounce:
        // No ground is covered while crouching or after landing.
        return clampTo((t - crouchAt) / std::max(landAt - crouchAt, .001), 0.0, 1.0);
    case Route::drop: {
        const double f = std::min(t / dropLandAt, 1.0);
        return f * f;
    }
    case Route::creep:
        // Speed swings between .25 and 1.75 of the average in three surges, so the creep never
        // runs backwards.
        return clampTo(t + .75 * std::sin(6 * pi * t) / (6 * pi), 0.0, 1.0);
    case Route::curve:
    case Route::zigzag:
    case Route::tumble:
        return t * t * (3 - 2 * t);
    case Route::line: {
        // An ease out that overshoots a little before settling.
        const double u = t - 1;
        // Peaks near 1.1 at t = .58, so a line passes `to` by a tenth of its length and comes
        // back.
        return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
    }
    }
    return t;
}

double RoamTravel::gatherAt(double t) const
{
    if (jumps()) {
        if (t < crouchAt)
            return (t / crouchAt) * (t / crouchAt);
        if (t < landAt)
            return 0;
        const double u = (t - landAt) / std::max(1 - landAt, .001);
        // Starts at 1 on touchdown, swings negative halfway and fades to 0 at the end.
        return (1 - u) * std::cos(2 * pi * u);
    }
    if (route == Route::drop) {
        if (t < dropLandAt)
            return 0;
        const double u = (t - dropLandAt) / (1 - dropLandAt);
        return (1 - u) * std::cos(2 * pi * u);
    }
    return 0;
}

double RoamTravel::riseAt(double t) const
{
    if (jumps())
        return jump(t);
    return route == Route::drop ? dropRise(t) : 0;
}

std::optional<double> RoamTravel::landing() const
{
    if (jumps())
        return landAt;
    if (route == Route::drop)
        return dropLandAt;
    return std::nullopt;
}

double RoamTravel::gait(double t) const
{
    if (steps <= 0)
        return 0;
    return stepLift * std::abs(std::sin(pi * t * steps));
}

double RoamTravel::stepPhaseAt(double t) const
{
    return route == Route::line && steps > 0 ? t * pi * steps / 2 : -1;
}

DeskPoint RoamTravel::at(double t) const
{
    const double e = eased(t);
    DeskPoint p { from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e };
    switch (route) {
    case Route::creep:
        break;
    case Route::line:
        p.y -= gait(t);
        break;
    case Route::hop:
    case Route::pounce:
        p.y -= bow * jump(t);
        break;
    case Route::drop:
        p.y -= bow * dropRise(t);
        break;
    case Route::curve:
    case Route::zigzag:
    case Route::tumble: {
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double length = std::max(std::hypot(dx, dy), 1.0);
        const double k = route == Route::zigzag ? 3 : 1;
        // Driven by the eased share, so the bulge is 0 at both ends; a zigzag's three half waves
        // alternate sides.
        const double bulge = bow * std::sin(pi * e * k);
        p.x += (-dy / length) * bulge;
        p.y += (dx / length) * bulge;
        break;
    }
    }
    return p;
}

}
