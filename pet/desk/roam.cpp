/*
 * Moves the pet square about the desk frame by frame, and picks its next spot, route and pause. A
 * travel turns progress from 0 to 1 into a position by easing plus a route-shaped offset, but a
 * scripted plan, while set, takes precedence over the route. Both hand the position to place,
 * which applies bounds and leash, measures speed and notes the screen. On completion arrive takes
 * the pending target first, then the queued legs, and rests only when both are used up. Positions
 * are top-left corners, while screen lookup and leash use the centre, hence the shifts by half the
 * size.
 */
#include "pet/desk/roam.h"

#include "pet/desk/leash.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

// Wander pause bases in ms, by motion style position (walk, hop, glide, float).
constexpr std::array<double, 4> waitBaseMs = { 9000, 5400, 6750, 8100 };
constexpr int waitSpreadMs = 13000;
constexpr int shortestWaitMs = 600;

// Cumulative route thresholds by motion style position: the first that the draw is below wins.
struct RouteOdds {
    Route first;
    double firstBelow;
    Route second;
    double secondBelow;
};
// In the first row a draw of .42 is not below .3 but is below .5, so it gives curve. Hop thus has
// a share of .3, curve .2, and line, the fallback in pickRoute, the remaining .5.
constexpr std::array<RouteOdds, 4> routeOdds = { {
    { Route::hop, .3, Route::curve, .5 },
    { Route::hop, .6, Route::curve, .8 },
    { Route::curve, .45, Route::zigzag, .75 },
    { Route::curve, .55, Route::zigzag, .85 },
} };

// Screen edges closer than this count as touching.
constexpr double adjoinGap = 2;
// The centre path is sampled at i / doorwaySamples to see whether it stays on the screens.
constexpr int doorwaySamples = 24;
// Share of a drop's time at which the pet touches down. Easing, gather, bounce and the landing
// callback all use it, so they stay in step.
constexpr double dropLandAt = .64;

int stylePosition(MotionStyle style)
{
    // Keeps the index within the four-entry tables whatever value the style holds.
    return std::clamp(static_cast<int>(style), 0, 3);
}

bool isWalker(MotionStyle style)
{
    return style == MotionStyle::walk || style == MotionStyle::hop;
}

bool jumps(Route route)
{
    return route == Route::hop || route == Route::pounce;
}

bool bends(Route route)
{
    return route == Route::curve || route == Route::zigzag || route == Route::tumble;
}

DeskPoint clampInto(const RoamBox& box, double px, double py)
{
    return { clampTo(px, box.l, box.r), clampTo(py, box.t, box.b) };
}

bool holds(const DeskRect& rect, double px, double py)
{
    // The right and bottom edges are excluded, so a point on the edge shared by two adjoining
    // screens belongs to one of them only: x = 1440 is off a screen spanning 0 to 1440 and on the
    // one starting there.
    return rect.x <= px && px < rect.x + rect.w && rect.y <= py && py < rect.y + rect.h;
}

// Axis 0 is x and anything else is y. With extent and coord this lets doorway test side-by-side
// and stacked screens in one loop.
double along(const DeskRect& rect, int axis)
{
    return axis == 0 ? rect.x : rect.y;
}

double extent(const DeskRect& rect, int axis)
{
    return axis == 0 ? rect.w : rect.h;
}

double coord(DeskPoint point, int axis)
{
    return axis == 0 ? point.x : point.y;
}

}

Roam::Roam(Random rng)
    : m_rng(rng)
{
}

// ---- Screens and bounds ----

std::optional<int> Roam::areaAt(double px, double py) const
{
    // Where screens overlap, the first in the list wins.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (holds(areas[i], px, py))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void Roam::noteArea()
{
    const DeskPoint c = centre();
    // Between screens the last known one is kept, which moveArea falls back on.
    if (const auto under = areaAt(c.x, c.y))
        area = under;
}

RoamBox Roam::areaBounds(int i) const
{
    const DeskRect& a = areas[static_cast<std::size_t>(i)];
    const double s = size / 2;
    // Without a reach, half the size on each side keeps the whole square on the screen. A smaller
    // reach lets the square's margin hang over: with size 120 and a left reach of 40, the left
    // limit is 20 points beyond the screen edge.
    const std::array<double, 4> q = reach.value_or(std::array<double, 4> { s, s, s, s });
    const double l = a.x - s + q[0];
    const double t = a.y - s + q[1];
    // A screen too small for the pet collapses the range to its left or top limit, so the box
    // never turns inside out and clamping to it stays valid.
    return { l, t, std::max(a.x + a.w - s - q[2], l), std::max(a.y + a.h - s - q[3], t) };
}

RoamBox Roam::bounds() const
{
    // While the leash holds, a valid peg screen is the whole roaming region. The index is checked
    // because the screen list can be replaced separately from it.
    if (leashHolds() && pegArea && *pegArea >= 0 && static_cast<std::size_t>(*pegArea) < areas.size())
        return areaBounds(*pegArea);
    if (!reach)
        return { 0, 0, std::max(deskW - size, 0.0), std::max(deskH - size, 0.0) };
    const double s = size / 2;
    const auto& q = *reach;
    return { q[0] - s, q[1] - s, std::max(deskW - s - q[2], q[0] - s), std::max(deskH - s - q[3], q[1] - s) };
}

DeskPoint Roam::onScreen(double px, double py) const
{
    if (areas.empty())
        return { px, py };
    // A square that lies wholly on one screen is returned untouched. Otherwise the nearest
    // position that fits on a screen is taken, by squared distance: with size 120 and a single
    // screen 1440 wide at 0, x = 1400 becomes 1320.
    for (const DeskRect& a : areas) {
        if (a.x <= px && px <= a.x + a.w - size && a.y <= py && py <= a.y + a.h - size)
            return { px, py };
    }
    DeskPoint best { px, py };
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DeskRect& a : areas) {
        const DeskPoint candidate { clampTo(px, a.x, std::max(a.x + a.w - size, a.x)),
            clampTo(py, a.y, std::max(a.y + a.h - size, a.y)) };
        const double dx = candidate.x - px;
        const double dy = candidate.y - py;
        const double distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

RoamBox Roam::moveArea() const
{
    const DeskPoint c = centre();
    const std::optional<int> i = areaAt(c.x, c.y) ? areaAt(c.x, c.y) : area;
    const bool ownArea = !leashHolds() && i && *i >= 0 && static_cast<std::size_t>(*i) < areas.size();
    const RoamBox base = ownArea ? areaBounds(*i) : bounds();
    if (!leashHolds())
        return base;
    // Half the side of a square around the peg that fits inside the leash circle: its corners lie
    // .7 times the root of 2, about .99, leash lengths away. A leash of 300 gives 210, with
    // corners at about 297.
    const double e = .7 * leashLength;
    const double s = size / 2;
    const double l = std::max(base.l, *pegX - e - s);
    const double t = std::max(base.t, *pegY - e - s);
    return { l, t, std::max(std::min(base.r, *pegX + e - s), l), std::max(std::min(base.b, *pegY + e - s), t) };
}

double Roam::tension() const
{
    // Asks for a peg rather than for leashHolds, so the stretch can still be read while the pet is
    // being reeled in.
    if (!isLeashed())
        return 0;
    const DeskPoint c = centre();
    return Leash::tension(*pegX, *pegY, c.x, c.y, leashLength);
}

// ---- Destinations and pauses ----

DeskPoint Roam::somewhere()
{
    const RoamBox b = bounds();
    if (isLeashed()) {
        // Drawn into named values one after the other, because the evaluation order of function
        // arguments is unspecified and would leave open which draw becomes which.
        const double u1 = m_rng.nextDouble();
        const double u2 = m_rng.nextDouble();
        const QPointF p = Leash::spot(*pegX, *pegY, leashLength, u1, u2);
        return clampInto(b, p.x() - size / 2, p.y() - size / 2);
    }
    if (areas.empty()) {
        const double u1 = m_rng.nextDouble();
        const double u2 = m_rng.nextDouble();
        return { b.l + u1 * std::max(b.r - b.l, 1.0), b.t + u2 * std::max(b.b - b.t, 1.0) };
    }
    double total = 0;
    // Screens are weighted by the area open to the top-left corner, so large ones are chosen more
    // often. The floor of 1 leaves a screen no larger than the pet some weight.
    for (const DeskRect& a : areas)
        total += std::max(a.w - size, 1.0) * std::max(a.h - size, 1.0);
    double c = m_rng.nextDouble() * total;
    for (const DeskRect& a : areas) {
        // Walks the draw down through the weights: with weights 300 and 100 and a draw of 350, the
        // first leaves 50 and the second goes below zero, so the second screen is chosen.
        c -= std::max(a.w - size, 1.0) * std::max(a.h - size, 1.0);
        if (c <= 0) {
            const double px = a.x + m_rng.nextDouble() * std::max(a.w - size, 1.0);
            const double py = a.y + m_rng.nextDouble() * std::max(a.h - size, 1.0);
            return clampInto(b, px, py);
        }
    }
    // Reached when rounding leaves a trace of the draw after the last screen; the pet's own
    // position is then the answer.
    return { x, y };
}

DeskPoint Roam::pickSpot(const Lean& lean, std::optional<double> useX, std::optional<double> useY)
{
    const bool leaning = lean.avoid > 0 || lean.approach > 0;
    const std::size_t n = leaning ? 5 : 3;
    std::array<DeskPoint, 5> candidates {};
    for (std::size_t i = 0; i < n; ++i)
        candidates[i] = somewhere();
    // Without a usable focus coordinate the pet's own is used, each axis for itself.
    const DeskPoint focus { finiteOr(useX.value_or(x), x), finiteOr(useY.value_or(y), y) };
    const DeskPoint spot = Closeness::spot(std::span<const DeskPoint>(candidates.data(), n), lean, { x, y }, focus,
        size, std::hypot(deskW, deskH));
    if (!leaning)
        return spot;
    const DeskPoint on = onScreen(spot.x, spot.y);
    // The bounds come last, so they have the final word over the screen fit.
    return clampInto(bounds(), on.x, on.y);
}

int Roam::waitMs(double scale)
{
    const double base = waitBaseMs[static_cast<std::size_t>(stylePosition(style))];
    // For the hop style a draw of 4000 at scale .5 gives (5400 + 4000) * .5 = 4700 ms.
    const double ms = std::round((base + m_rng.nextInt(waitSpreadMs)) * scale);
    // Also catches a NaN scale.
    if (!(ms >= shortestWaitMs))
        return shortestWaitMs;
    // Converting a double beyond the range of int is undefined, so huge pauses are capped before
    // the cast.
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

Route Roam::pickRoute()
{
    const double u = m_rng.nextDouble();
    const RouteOdds& odds = routeOdds[static_cast<std::size_t>(stylePosition(style))];
    if (u < odds.firstBelow)
        return odds.first;
    if (u < odds.secondBelow)
        return odds.second;
    return Route::line;
}

// ---- Travel ----

double Roam::fitBow(const RoamBox& box, double bow, double mx, double my, double nx, double ny)
{
    const double m = std::abs(bow);
    const double g = bow >= 0 ? 1 : -1;
    // Distance from the midpoint to the nearest wall in the given direction. Components within
    // .001 of zero count as parallel to that pair of walls, which also avoids dividing by zero,
    // and a midpoint already outside yields 0.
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
    // The wanted side is kept if the bulge fits there; otherwise it flips to the side with more
    // room, shrunk if need be. A bow of 80 with 50 of room on its side and 70 on the other becomes
    // -70.
    if (same >= m)
        return g * m;
    if (other > same)
        return -g * std::min(m, other);
    return g * std::min(m, same);
}

std::optional<DeskPoint> Roam::doorway(double tx, double ty) const
{
    if (areas.size() < 2)
        return std::nullopt;
    const double s = size / 2;
    const DeskPoint from = centre();
    const DeskPoint to { tx + s, ty + s };
    const auto p = areaAt(from.x, from.y);
    const auto q = areaAt(to.x, to.y);
    if (!p || !q || *p == *q)
        return std::nullopt;
    bool onScreens = true;
    // A straight path whose inner samples all lie on some screen needs no doorway, even when it
    // changes screens.
    for (int i = 1; i < doorwaySamples && onScreens; ++i) {
        const double f = static_cast<double>(i) / doorwaySamples;
        onScreens = areaAt(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f).has_value();
    }
    if (onScreens)
        return std::nullopt;

    const DeskRect& a = areas[static_cast<std::size_t>(*p)];
    const DeskRect& b = areas[static_cast<std::size_t>(*q)];
    for (int i = 0; i < 2; ++i) {
        const int k = 1 - i;
        struct Pair {
            double edgeA;
            double edgeB;
            double direction;
        };
        const std::array<Pair, 2> pairs = { {
            { along(a, i) + extent(a, i), along(b, i), 1 },
            { along(a, i), along(b, i) + extent(b, i), -1 },
        } };
        for (const Pair& pair : pairs) {
            if (std::abs(pair.edgeA - pair.edgeB) >= adjoinGap)
                continue;
            // The shared stretch of edge is shortened by half the pet at both ends so that the
            // whole square fits through; if nothing is left, this edge is no way across.
            const double lo = std::max(along(a, k), along(b, k)) + s;
            const double hi = std::min(along(a, k) + extent(a, k), along(b, k) + extent(b, k)) - s;
            if (lo > hi)
                continue;
            const double diff = coord(to, i) - coord(from, i);
            // Share of the straight path at which it meets the edge: from 1000 to 2000 with the
            // edge at 1440 it is .44. A path with almost no movement on this axis uses 0 instead
            // of dividing by nearly nothing.
            const double f = std::abs(diff) < 1e-6 ? 0 : clampTo((pair.edgeA - coord(from, i)) / diff, 0.0, 1.0);
            // Aims just past the edge, so that on arrival the centre is found on the new screen
            // and the trip can go on from there.
            const double across = pair.edgeA + adjoinGap * pair.direction;
            const double sideways = clampTo(coord(from, k) + (coord(to, k) - coord(from, k)) * f, lo, hi);
            return i == 0 ? DeskPoint { across - s, sideways - s } : DeskPoint { sideways - s, across - s };
        }
    }
    return std::nullopt;
}

void Roam::travelTo(double tx, double ty, std::optional<Route> only, double slow)
{
    // A target or factor that is no number keeps the pet where it is at the usual pace.
    tx = finiteOr(tx, x);
    ty = finiteOr(ty, y);
    if (!(slow > 0) || !std::isfinite(slow))
        slow = 1;

    // Must come before the new travel is set up: stepTravel prefers a plan to a route, so one left
    // in place would go on running.
    endMove();
    const double s = size / 2;

    // Off stage neither bounds, leash nor doorways apply, the pace ignores the leash tempo and the
    // slow factor, and onTravel is not called.
    if (offStage) {
        fromX = x;
        fromY = y;
        toX = tx;
        toY = ty;
        progress = 0;
        motion = RoamMotion::travel;
        route = only.value_or(Route::line);
        bow = 0;
        landed = false;
        const double d = std::hypot(toX - fromX, toY - fromY);
        if (isWalker(style)) {
            steps = static_cast<int>(clampTo(std::round(d / (.85 * size)), 2.0, 14.0));
            stepLift = .06 * size;
        } else {
            steps = 0;
            stepLift = 0;
        }
        stepPhase = -1;
        duration = (1.43 * d + 420) / 1000 * tripTempo;
        return;
    }

    if (leashHolds()) {
        // Overstretched, the pet is set reeling, which switches off the hard leash hold in place,
        // so it travels back instead of snapping to the circle. The target is still pulled within
        // the leash, and arrive ends the reeling.
        if (tension() > 1.01)
            reeling = true;
        const QPointF c = Leash::clamp(*pegX, *pegY, tx + s, ty + s, leashLength);
        tx = c.x() - s;
        ty = c.y() - s;
    }

    std::optional<Route> doorRoute;
    if (const auto door = doorway(tx, ty)) {
        // The trip is split: this travel goes straight to the doorway, and arrive sets off again
        // for the remembered target.
        pendingTarget = DeskPoint { tx, ty };
        tx = door->x;
        ty = door->y;
        doorRoute = Route::line;
    }

    const RoamBox b = bounds();
    fromX = x;
    fromY = y;
    const DeskPoint target = clampInto(b, tx, ty);
    toX = target.x;
    toY = target.y;
    progress = 0;
    motion = RoamMotion::travel;

    route = doorRoute ? *doorRoute : only ? *only : pickRoute();

    const double d = std::hypot(toX - fromX, toY - fromY);
    switch (route) {
    case Route::hop:
        // Longer hops rise higher, up to a distance of 4.5 sizes. With size 120 and a distance of
        // 270 the factor is .55 + .45 * .5 = .775, so the bow is about 79.
        bow = .85 * size * (.55 + .45 * clampTo(d / (4.5 * size), 0.0, 1.0));
        break;
    case Route::pounce:
        bow = .85 * size * .45;
        break;
    case Route::drop:
        bow = .3 * size;
        break;
    case Route::curve:
    case Route::tumble:
        bow = .28 * d * (m_rng.nextBool() ? 1 : -1);
        break;
    case Route::zigzag:
        bow = .09 * d * (m_rng.nextBool() ? 1 : -1);
        break;
    case Route::line:
    case Route::creep:
        bow = 0;
        break;
    }

    const auto startArea = areaAt(fromX + s, fromY + s);
    const auto endArea = areaAt(toX + s, toY + s);
    // Within one screen the bow is fitted to that screen; a trip between screens uses the overall
    // bounds.
    const RoamBox fit = startArea && endArea && *startArea == *endArea ? areaBounds(*startArea) : b;
    const double midX = (fromX + toX) / 2;
    const double midY = (fromY + toY) / 2;
    if (jumps(route) || route == Route::drop) {
        // Limits the rise to the room above the midpoint; a jump along the top edge becomes flat.
        bow = std::min(bow, std::max(midY - fit.t, 0.0));
    } else if (bends(route)) {
        const double length = std::max(d, 1.0);
        // The normal is the travel direction turned a quarter, the same one stepTravel bulges
        // along, so the side tested here is the side used. The minimum length avoids dividing by
        // zero on a trip to the same spot.
        bow = fitBow(fit, bow, midX, midY, -(toY - fromY) / length, (toX - fromX) / length);
    }

    landed = false;
    crouchAt = route == Route::pounce ? .34 : .17;
    landAt = route == Route::pounce ? .88 : .74;

    if (route == Route::line && isWalker(style) && d > .5 * size) {
        // One step for each .85 of the size, at least 2 and at most 14: with size 120, a distance
        // of 510 makes 5 steps.
        steps = static_cast<int>(clampTo(std::round(d / (.85 * size)), 2.0, 14.0));
        stepLift = .06 * size;
    } else {
        steps = 0;
        stepLift = 0;
        stepPhase = -1;
    }

    double seconds = 0;
    if (route == Route::hop && d < 1)
        seconds = 1.08;
    else if (route == Route::pounce)
        seconds = (.312 * d + 620) / 1000;
    else
        seconds = (1.43 * d + 420) / 1000;
    // This minimum applies to hops shorter than about 210 points. For scale, a distance of 400
    // takes .992 s at the basic pace, about 3.57 s as a creep and .45 s as a drop.
    if (route == Route::hop)
        seconds = std::max(seconds, .72);
    if (route == Route::creep)
        seconds *= 3.6;
    if (route == Route::drop)
        seconds *= .45;
    duration = leashTempo * slow * tripTempo * seconds;

    // Called last, so the callback finds the new travel fully set up.
    if (onTravel)
        onTravel(toX - fromX, toY - fromY);
}

// Height as a share of the bow: a dip to -.11 while crouching, an arc peaking at 1 midway through
// the flight, then a small rebound of up to .2 after landing. It is zero at both joints, so the
// parts meet without a jump.
double Roam::jump(double t) const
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

double Roam::dropRise(double t)
{
    if (t < dropLandAt)
        return 0;
    const double u = (t - dropLandAt) / (1 - dropLandAt);
    // Squaring the fade makes the second bounce much lower: .5625 at u = .25, but only .0625 at u
    // = .75.
    return std::abs(std::sin(2 * pi * u)) * (1 - u) * (1 - u);
}

double Roam::ease(double t) const
{
    switch (route) {
    case Route::hop:
    case Route::pounce:
        // The pet stays put while crouching and after landing; all progress along the path happens
        // in flight.
        return clampTo((t - crouchAt) / std::max(landAt - crouchAt, .001), 0.0, 1.0);
    case Route::drop: {
        const double f = std::min(t / dropLandAt, 1.0);
        // Speeds up like a fall and reaches the target at touchdown, leaving the rest of the time
        // for the bounces.
        return f * f;
    }
    case Route::creep:
        // The added wave makes three surges. Its slope stays between .25 and 1.75, so the pet
        // slows down but never creeps backwards.
        return clampTo(t + .75 * std::sin(6 * pi * t) / (6 * pi), 0.0, 1.0);
    case Route::curve:
    case Route::zigzag:
    case Route::tumble:
        return t * t * (3 - 2 * t);
    case Route::line: {
        const double u = t - 1;
        // Runs past the target and settles back: about 1.1 at t = .58, then exactly 1 at the end.
        // The overshoot can cross the bounds, which place then clamps.
        return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
    }
    }
    return t;
}

double Roam::gatherAt(double t) const
{
    if (jumps(route)) {
        // Builds up to 1 at take-off and is 0 in the air. After landing it starts at 1 again and
        // swings down to zero, passing -.5 halfway.
        if (t < crouchAt)
            return (t / crouchAt) * (t / crouchAt);
        if (t < landAt)
            return 0;
        const double u = (t - landAt) / std::max(1 - landAt, .001);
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

double Roam::gait(double t) const
{
    if (steps <= 0)
        return 0;
    // One hump for each step. As steps is a whole number, the lift is zero at both ends of the
    // travel.
    return stepLift * std::abs(std::sin(pi * t * steps));
}

void Roam::stepTravel(double dtSec)
{
    if (plan) {
        stepMove(dtSec);
        return;
    }
    const double advanced = progress + dtSec / duration;
    // A zero or broken duration ends the travel at once.
    progress = duration > 0 && std::isfinite(advanced) ? std::min(advanced, 1.0) : 1.0;
    const double e = ease(progress);
    gather = gatherAt(progress);
    rise = jumps(route) ? jump(progress) : route == Route::drop ? dropRise(progress) : 0;

    const std::optional<double> landing = jumps(route) ? std::optional<double>(landAt)
        : route == Route::drop                          ? std::optional<double>(dropLandAt)
                                                        : std::nullopt;
    // The flag limits the callback to once for each travel, and testing for reached rather than
    // equal catches a landing that falls between two frames.
    if (!landed && landing && progress >= *landing) {
        landed = true;
        if (onLand)
            onLand(route);
    }

    double px = fromX + (toX - fromX) * e;
    double py = fromY + (toY - fromY) * e;
    switch (route) {
    case Route::creep:
        break;
    case Route::line:
        py -= gait(progress);
        if (steps > 0)
            stepPhase = progress * pi * steps / 2;
        break;
    case Route::hop:
    case Route::pounce:
        py -= bow * jump(progress);
        break;
    case Route::drop:
        py -= bow * dropRise(progress);
        break;
    case Route::curve:
    case Route::zigzag:
    case Route::tumble: {
        const double dx = toX - fromX;
        const double dy = toY - fromY;
        const double length = std::max(std::hypot(dx, dy), 1.0);
        const double k = route == Route::zigzag ? 3 : 1;
        // Zigzag runs through three half waves, left, right and left again or the reverse; the
        // others make one bulge. The sine is zero at the end, so the path still meets its target.
        const double bulge = bow * std::sin(pi * e * k);
        px += (-dy / length) * bulge;
        py += (dx / length) * bulge;
        break;
    }
    }
    // The final position must be placed before arrive, which may start the next leg from it.
    place(px, py, dtSec);
    if (progress >= 1)
        arrive();
}

void Roam::place(double px, double py, double dtSec)
{
    const RoamBox b = bounds();
    if (!offStage) {
        px = clampTo(px, b.l, b.r);
        py = clampTo(py, b.t, b.b);
    }
    x = px;
    y = py;
    if (leashHolds() && !offStage) {
        const double s = size / 2;
        // A flung pet may stretch the leash before it is held hard.
        const double radius = motion == RoamMotion::fling ? 1.3 * leashLength : leashLength;
        const QPointF c = Leash::clamp(*pegX, *pegY, x + s, y + s, radius);
        // The bounds are applied again after the leash, since pulling towards the peg could move
        // the pet out of them.
        const DeskPoint held = clampInto(b, c.x() - s, c.y() - s);
        x = held.x;
        y = held.y;
    }
    // Speed comes from the position after clamping, so a pet held at a wall reads as still. The
    // first placement has no previous position, and a zero step would divide by zero.
    if (dtSec > 0 && !std::isnan(lastX)) {
        vx = (x - lastX) / dtSec;
        vy = (y - lastY) / dtSec;
    }
    lastX = x;
    lastY = y;
    noteArea();
}

void Roam::arrive()
{
    if (pendingTarget) {
        const DeskPoint target = *pendingTarget;
        // Cleared before travelling on, because travelTo may set a new pending target when another
        // doorway lies ahead.
        pendingTarget.reset();
        travelTo(target.x, target.y);
        return;
    }
    if (!legs.empty()) {
        // Copied, as erasing the front would invalidate a reference to it.
        const RoamLeg leg = legs.front();
        legs.erase(legs.begin());
        travelTo(leg.x, leg.y, leg.route);
        return;
    }
    motion = RoamMotion::rest;
    reeling = false;
    vx = 0;
    vy = 0;
    gather = 0;
    rise = 0;
    stepPhase = -1;
    // Called once the state is fully at rest, so the callback can start a new travel without it
    // being overwritten.
    if (onRest)
        onRest();
}

void Roam::advance(double dtSec)
{
    // A frame without a usable time step moves nothing.
    if (!std::isfinite(dtSec) || dtSec < 0)
        return;
    switch (motion) {
    case RoamMotion::rest:
        return;
    case RoamMotion::travel:
        stepTravel(dtSec);
        return;
    case RoamMotion::fling:
        stepFling(dtSec);
        return;
    }
}

void Roam::put(double px, double py)
{
    px = finiteOr(px, x);
    py = finiteOr(py, y);
    // Drops the rest of the trip, so that no later arrival resumes it. Unlike arrive, this stops
    // the pet without calling onRest.
    pendingTarget.reset();
    legs.clear();
    offStage = false;
    endMove();
    if (motion != RoamMotion::rest) {
        motion = RoamMotion::rest;
        gather = 0;
        rise = 0;
        stepPhase = -1;
    }
    const DeskPoint held = clampInto(bounds(), px, py);
    x = held.x;
    y = held.y;
    noteArea();
}

// ---- Scripted moves ----

void Roam::startMove(MovePlan movePlan)
{
    // Queued legs are kept, so the pet goes on with them once the move has finished.
    pendingTarget.reset();
    plan = std::move(movePlan);
    ++m_moveSerial;
    puffIndex = 0;
    cueIndex = 0;
    progress = 0;
    duration = plan->duration;
    motion = RoamMotion::travel;
}

void Roam::stepMove(double dtSec)
{
    const double advanced = progress + dtSec / plan->duration;
    progress = plan->duration > 0 && std::isfinite(advanced) ? std::min(advanced, 1.0) : 1.0;
    sampleMove(*plan, frame, progress);
    gather = frame.gather;
    rise = frame.rise;
    stepPhase = frame.stepPhase;
    spin = floorMod(finiteOr(frame.spin, 0), 360.0);
    place(frame.x, frame.y, dtSec);

    // A callback may start another move or travel; then this one is no longer ours to finish.
    const std::uint64_t serial = m_moveSerial;
    // A plan alone is not enough: a callback may have put another in its place, which only the
    // serial reveals.
    const auto stillOurs = [&] { return plan && m_moveSerial == serial; };
    // Fires whatever has come due, even several in one long frame. The list must be in order of
    // time, as a later entry at the front holds back those behind it.
    while (stillOurs() && puffIndex < plan->puffs.size() && plan->puffs[puffIndex].at <= progress) {
        // Copied and counted before the call, since the callback may replace the plan and free its
        // list.
        const MovePuff puff = plan->puffs[puffIndex++];
        if (onPuff)
            onPuff(puff);
    }
    while (stillOurs() && cueIndex < plan->cues.size() && plan->cues[cueIndex].at <= progress) {
        const MoveCue cue = plan->cues[cueIndex++];
        if (onCue)
            onCue(cue);
    }
    if (stillOurs() && progress >= 1) {
        // Ended first, because arrive clears neither plan nor spin when it comes to rest.
        endMove();
        arrive();
    }
}

void Roam::endMove()
{
    // Without a plan nothing is touched, so calling this during a plain travel does no harm to its
    // pose.
    if (!plan)
        return;
    plan.reset();
    ++m_moveSerial;
    spin = 0;
    gather = 0;
    rise = 0;
    stepPhase = -1;
}

}
