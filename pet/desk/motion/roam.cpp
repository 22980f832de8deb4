/*
 * Moves a pet's square around one or more screens, frame by frame, as a travel along a route, a
 * scripted move or a fling. travelTo, startMove and fling set up the motion, advance steps it, and
 * place is where each step's position is clamped and stored. When a travel or a finished plan
 * ends, arrive continues with a pending target or the next leg before it lets the pet rest.
 * Positions are the square's top left corner, while screen and leash tests use its centre, hence
 * the many half sizes added and taken off. Hooks may start a new motion from inside a step, so
 * state is set before they are called.
 */
#include "pet/desk/motion/roam.h"

#include "pet/desk/motion/leash.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace pemmo {

namespace {

// Wander pause bases in ms, by motion style position (walk, hop, glide, float).
constexpr std::array<double, 4> waitBaseMs = { 9000, 5400, 6750, 8100 };
constexpr int waitSpreadMs = 13000;
constexpr int shortestWaitMs = 600;

// Cumulative route thresholds by motion style position: the first that the draw is below wins.
struct RouteOdds {
    // With the first row, a draw of .2 gives hop, .4 gives curve and .7 passes both limits, so
    // pickRoute falls back to line.
    Route first;
    double firstBelow;
    Route second;
    double secondBelow;
};
constexpr std::array<RouteOdds, 4> routeOdds = { {
    { Route::hop, .3, Route::curve, .5 },
    { Route::hop, .6, Route::curve, .8 },
    { Route::curve, .45, Route::zigzag, .75 },
    { Route::curve, .55, Route::zigzag, .85 },
} };

// The centre path is sampled at i / doorwaySamples to see whether it stays on the screens.
constexpr int doorwaySamples = 24;
// A leashed pet's moves stay within this share of the leash around the peg.
constexpr double moveLeashShare = .7;

int stylePosition(MotionStyle style)
{
    // Keeps the index inside the four-entry tables that waitMs and pickRoute read without a check
    // of their own.
    return std::clamp(static_cast<int>(style), 0, 3);
}

bool isWalker(MotionStyle style)
{
    return style == MotionStyle::walk || style == MotionStyle::hop;
}

DeskPoint clampInto(const RoamBox& box, double px, double py)
{
    return { clampTo(px, box.l, box.r), clampTo(py, box.t, box.b) };
}

bool holds(const DeskRect& rect, double px, double py)
{
    // The right and lower edges are left out, so where two screens meet at x = 1000 that column
    // belongs to the right one alone.
    return rect.x <= px && px < rect.x + rect.w && rect.y <= py && py < rect.y + rect.h;
}

bool spans(double lo, double length, double v)
{
    return lo <= v && v < lo + length;
}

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

// The footsteps of a walked line of length d, and how high each lifts the pet.
std::pair<int, double> gaitFor(double d, double size)
{
    // At size 75 a step covers 63.75 points, so a line of 255 gives 4 steps, each lifting 4.5.
    // Short and long lines are held to 2 and 14 steps.
    return { static_cast<int>(clampTo(std::round(d / (.85 * size)), 2.0, 14.0)), .06 * size };
}

// The seconds of a plain line of length d.
double lineSeconds(double d)
{
    // The fixed 420 ms keeps short lines from being over in a flash: 400 points take 572 + 420 =
    // 992 ms.
    return (1.43 * d + 420) / 1000;
}

}

// ---- The room ----

std::optional<int> RoamRoom::areaAt(double px, double py) const
{
    for (std::size_t i = 0; i < areas.size(); ++i) {
        // The first match wins if screens overlap, and a point in a gap between screens has no
        // area.
        if (holds(areas[i], px, py))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

bool RoamRoom::hasArea(std::optional<int> i) const
{
    return i && *i >= 0 && static_cast<std::size_t>(*i) < areas.size();
}

RoamBox RoamRoom::areaBounds(int i) const
{
    // The index is not checked here, so callers test it with hasArea or take it from areaAt.
    const DeskRect& a = areas[static_cast<std::size_t>(i)];
    const double s = size / 2;
    // Without a reach the insets are half the size, which keeps the whole square on the screen.
    // With size 75 and a left inset of 20, l is 17.5 left of the screen's edge, so the drawing
    // rather than the square touches it.
    const std::array<double, 4> q = reach.value_or(std::array<double, 4> { s, s, s, s });
    const double l = a.x - s + q[0];
    const double t = a.y - s + q[1];
    return { l, t, std::max(a.x + a.w - s - q[2], l), std::max(a.y + a.h - s - q[3], t) };
}

Roam::Roam(Random rng)
    : m_rng(rng)
{
}

// ---- The leash ----

void Roam::leashTo(DeskPoint peg, double length, std::optional<int> pegArea)
{
    // Tempo and reeling are left as they are when the peg moves, while unleash resets the whole
    // leash.
    m_leash.peg = peg;
    m_leash.length = length;
    m_leash.pegArea = pegArea;
}

void Roam::unleash()
{
    m_leash = RoamLeash {};
}

std::optional<FlingLeash> Roam::flingLeash() const
{
    if (!leashHolds())
        return std::nullopt;
    return FlingLeash { *m_leash.peg, m_leash.length };
}

void Roam::setVelocity(double vx, double vy)
{
    // During a fling the next stepFling takes this velocity over. In other motions place
    // overwrites it with the measured speed.
    m_vx = vx;
    m_vy = vy;
}

// ---- Screens and bounds ----

void Roam::noteArea()
{
    const DeskPoint c = centre();
    // Over a gap the last known screen is kept, and moveArea and walls fall back on it.
    if (const auto under = areaAt(c.x, c.y))
        m_area = under;
}

RoamBox Roam::bounds() const
{
    // A held leash with a known peg screen confines the pet to that screen; otherwise the box
    // spans the whole desk, gaps between screens included. The max calls keep the box from turning
    // inside out when the desk is smaller than the pet.
    if (leashHolds() && room.hasArea(m_leash.pegArea))
        return room.areaBounds(*m_leash.pegArea);
    const double size = room.size;
    if (!room.reach)
        return { 0, 0, std::max(room.deskW - size, 0.0), std::max(room.deskH - size, 0.0) };
    const double s = size / 2;
    const auto& q = *room.reach;
    return { q[0] - s, q[1] - s, std::max(room.deskW - s - q[2], q[0] - s),
        std::max(room.deskH - s - q[3], q[1] - s) };
}

DeskPoint Roam::onScreen(double px, double py) const
{
    const double size = room.size;
    if (room.areas.empty())
        return { px, py };
    for (const DeskRect& a : room.areas) {
        // The spot stands if the whole square fits on one screen. Otherwise the nearest fitting
        // spot on a screen is taken, compared by squared distance, with the earlier screen winning
        // a tie.
        if (a.x <= px && px <= a.x + a.w - size && a.y <= py && py <= a.y + a.h - size)
            return { px, py };
    }
    DeskPoint best { px, py };
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DeskRect& a : room.areas) {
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
    const std::optional<int> i = areaAt(c.x, c.y) ? areaAt(c.x, c.y) : m_area;
    const bool ownArea = !leashHolds() && room.hasArea(i);
    const RoamBox base = ownArea ? room.areaBounds(*i) : bounds();
    if (!leashHolds())
        return base;
    // With a leash of 200, e is 140. A peg at x = 500 and a size of 75 then give corners from
    // 322.5 to 602.5, which keeps the centre within 140 of the peg on each axis.
    const double e = moveLeashShare * m_leash.length;
    const double s = room.size / 2;
    const DeskPoint peg = *m_leash.peg;
    const double l = std::max(base.l, peg.x - e - s);
    const double t = std::max(base.t, peg.y - e - s);
    return { l, t, std::max(std::min(base.r, peg.x + e - s), l), std::max(std::min(base.b, peg.y + e - s), t) };
}

double Roam::tension() const
{
    if (!isLeashed())
        return 0;
    const DeskPoint c = centre();
    return Leash::tension(m_leash.peg->x, m_leash.peg->y, c.x, c.y, m_leash.length);
}

RoamBox Roam::walls() const
{
    const RoamBox b = bounds();
    const std::vector<DeskRect>& areas = room.areas;
    // With a single screen or a held leash no side can open onto a neighbour, so bounds already
    // gives the answer.
    if (areas.size() <= 1 || leashHolds())
        return b;
    const DeskPoint c = centre();
    std::optional<int> q = areaAt(c.x, c.y);
    if (!q && room.hasArea(m_area))
        q = m_area;
    if (!q)
        return b;
    const RoamBox own = room.areaBounds(*q);
    const DeskRect& a = areas[static_cast<std::size_t>(*q)];
    constexpr double gap = RoamRoom::adjoinGap;
    bool openLeft = false;
    bool openTop = false;
    bool openRight = false;
    bool openBottom = false;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (static_cast<int>(i) == *q)
            continue;
        const DeskRect& other = areas[i];
        // A side opens when another screen's edge lies within the gap and that screen also covers
        // the centre's position along the edge. Beside a taller screen, the part of the edge
        // without a neighbour therefore stays a wall.
        openLeft = openLeft || (std::abs(other.x + other.w - a.x) < gap && spans(other.y, other.h, c.y));
        openTop = openTop || (std::abs(other.y + other.h - a.y) < gap && spans(other.x, other.w, c.x));
        openRight = openRight || (std::abs(other.x - (a.x + a.w)) < gap && spans(other.y, other.h, c.y));
        openBottom = openBottom || (std::abs(other.y - (a.y + a.h)) < gap && spans(other.x, other.w, c.x));
    }
    // An open side takes the desk's limit so a fling can cross; a closed one stops at this screen.
    const double l = openLeft ? b.l : own.l;
    const double t = openTop ? b.t : own.t;
    const double r = openRight ? b.r : own.r;
    const double bottom = openBottom ? b.b : own.b;
    return { l, t, std::max(r, l), std::max(bottom, t) };
}

// ---- Destinations and pauses ----

DeskPoint Roam::somewhere()
{
    const RoamBox b = bounds();
    const double size = room.size;
    if (isLeashed()) {
        // Two statements fix the order of the draws, which C++ leaves open for function arguments,
        // so a given seed repeats the same spot.
        const double u1 = m_rng.nextDouble();
        const double u2 = m_rng.nextDouble();
        const QPointF p = Leash::spot(m_leash.peg->x, m_leash.peg->y, m_leash.length, u1, u2);
        return clampInto(b, p.x() - size / 2, p.y() - size / 2);
    }
    if (room.areas.empty()) {
        const double u1 = m_rng.nextDouble();
        const double u2 = m_rng.nextDouble();
        return { b.l + u1 * std::max(b.r - b.l, 1.0), b.t + u2 * std::max(b.b - b.t, 1.0) };
    }
    // Screens are weighted by the room the square has on them, so a large screen is picked more
    // often. With weights 300 and 100, a draw of .8 gives 320; taking off 300 leaves 20, and the
    // second screen brings it below zero.
    double total = 0;
    for (const DeskRect& a : room.areas)
        total += std::max(a.w - size, 1.0) * std::max(a.h - size, 1.0);
    double c = m_rng.nextDouble() * total;
    for (const DeskRect& a : room.areas) {
        c -= std::max(a.w - size, 1.0) * std::max(a.h - size, 1.0);
        if (c <= 0) {
            const double px = a.x + m_rng.nextDouble() * std::max(a.w - size, 1.0);
            const double py = a.y + m_rng.nextDouble() * std::max(a.h - size, 1.0);
            return clampInto(b, px, py);
        }
    }
    // Reached if rounding leaves a trace of c after the last screen; the pet then keeps its place.
    return { m_x, m_y };
}

DeskPoint Roam::pickSpot(const Lean& lean, std::optional<double> useX, std::optional<double> useY)
{
    const bool leaning = lean.avoid > 0 || lean.approach > 0;
    // Leaning gets more candidates to choose between. The span handed on covers just these n, so
    // the unfilled entries at the origin are never considered.
    const std::size_t n = leaning ? 5 : 3;
    std::array<DeskPoint, 5> candidates {};
    for (std::size_t i = 0; i < n; ++i)
        candidates[i] = somewhere();
    const DeskPoint focus { finiteOr(useX.value_or(m_x), m_x), finiteOr(useY.value_or(m_y), m_y) };
    const DeskPoint spot = Closeness::spot(std::span<const DeskPoint>(candidates.data(), n), lean, { m_x, m_y },
        focus, room.size, std::hypot(room.deskW, room.deskH));
    if (!leaning)
        return spot;
    // The bounds come last, so a leashed pet ends up inside its peg's box even if the nearest
    // screen was another one.
    const DeskPoint on = onScreen(spot.x, spot.y);
    return clampInto(bounds(), on.x, on.y);
}

int Roam::waitMs(double scale)
{
    const double base = waitBaseMs[static_cast<std::size_t>(stylePosition(pace.style))];
    const double ms = std::round((base + m_rng.nextInt(waitSpreadMs)) * scale);
    // Also catches a NaN scale.
    if (!(ms >= shortestWaitMs))
        return shortestWaitMs;
    // Casting a double beyond int's range is undefined, so a huge scale is capped first.
    if (ms >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

Route Roam::pickRoute()
{
    const double u = m_rng.nextDouble();
    // One draw is compared with both cumulative limits, so the second route's share is the
    // difference between them.
    const RouteOdds& odds = routeOdds[static_cast<std::size_t>(stylePosition(pace.style))];
    if (u < odds.firstBelow)
        return odds.first;
    if (u < odds.secondBelow)
        return odds.second;
    return Route::line;
}

// ---- Travel ----

std::optional<DeskPoint> Roam::doorway(double tx, double ty) const
{
    const std::vector<DeskRect>& areas = room.areas;
    if (areas.size() < 2)
        return std::nullopt;
    const double s = room.size / 2;
    const DeskPoint from = centre();
    const DeskPoint to { tx + s, ty + s };
    const auto p = areaAt(from.x, from.y);
    const auto q = areaAt(to.x, to.y);
    // A detour is needed just when both ends are on screens and those differ.
    if (!p || !q || *p == *q)
        return std::nullopt;
    bool onScreens = true;
    for (int i = 1; i < doorwaySamples && onScreens; ++i) {
        const double f = static_cast<double>(i) / doorwaySamples;
        // Tests the 23 points between the ends. If all lie on screens the straight way is fine,
        // and the first miss ends the loop.
        onScreens = areaAt(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f).has_value();
    }
    if (onScreens)
        return std::nullopt;

    constexpr double gap = RoamRoom::adjoinGap;
    const DeskRect& a = areas[static_cast<std::size_t>(*p)];
    const DeskRect& b = areas[static_cast<std::size_t>(*q)];
    // Axis i crosses the shared edge and k runs along it. Each pair asks whether b adjoins a on
    // the far side (direction 1) or the near side (-1).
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
            if (std::abs(pair.edgeA - pair.edgeB) >= gap)
                continue;
            // lo and hi bound the centre so that the whole square fits through the stretch both
            // screens share. A stretch shorter than the pet leaves lo above hi and is no doorway.
            const double lo = std::max(along(a, k), along(b, k)) + s;
            const double hi = std::min(along(a, k) + extent(a, k), along(b, k) + extent(b, k)) - s;
            if (lo > hi)
                continue;
            const double diff = coord(to, i) - coord(from, i);
            // The share of the straight way at which it meets the edge. Going from x = 900 to 1400
            // with the edge at 1000 gives .2, so y has covered a fifth of its change. A way
            // parallel to the edge would divide by zero and uses 0.
            const double f = std::abs(diff) < 1e-6 ? 0 : clampTo((pair.edgeA - coord(from, i)) / diff, 0.0, 1.0);
            // Aims one gap past the edge. The two edges are less than a gap apart, so the centre
            // lands beyond the neighbour's edge and the next leg starts from that screen.
            const double across = pair.edgeA + gap * pair.direction;
            const double sideways = clampTo(coord(from, k) + (coord(to, k) - coord(from, k)) * f, lo, hi);
            return i == 0 ? DeskPoint { across - s, sideways - s } : DeskPoint { sideways - s, across - s };
        }
    }
    return std::nullopt;
}

void Roam::travelTo(double tx, double ty, std::optional<Route> only, double slow)
{
    // A target or factor that is no number keeps the pet where it is at the usual pace.
    tx = finiteOr(tx, m_x);
    ty = finiteOr(ty, m_y);
    if (!(slow > 0) || !std::isfinite(slow))
        slow = 1;

    // A plan left in place would be stepped instead of this travel, since stepTravel looks for one
    // first.
    endMove();
    const double size = room.size;
    const double s = size / 2;
    RoamTravel& t = m_travel;

    // Off stage the pet goes straight to the target, with no bounds, leash or doorway applied and
    // no onTravel call.
    if (m_offStage) {
        t.from = { m_x, m_y };
        t.to = { tx, ty };
        t.progress = 0;
        m_motion = RoamMotion::travel;
        t.route = only.value_or(Route::line);
        t.bow = 0;
        t.landed = false;
        const double d = std::hypot(t.to.x - t.from.x, t.to.y - t.from.y);
        if (isWalker(pace.style))
            std::tie(t.steps, t.stepLift) = gaitFor(d, size);
        else
            std::tie(t.steps, t.stepLift) = std::pair(0, 0.0);
        m_look.stepPhase = -1;
        t.duration = lineSeconds(d) * pace.tripTempo;
        return;
    }

    if (leashHolds()) {
        // Tension is measured where the pet stands now, before the target is pulled inside the
        // leash's circle. The reeling flag stays set until arrive ends the trip.
        if (tension() > Leash::tautAbove)
            m_leash.reeling = true;
        const QPointF c = Leash::clamp(m_leash.peg->x, m_leash.peg->y, tx + s, ty + s, m_leash.length);
        tx = c.x() - s;
        ty = c.y() - s;
    }

    // A leashed pet stays on its peg's screen: a doorway would lead it off and back for ever.
    std::optional<Route> doorRoute;
    if (const auto door = isLeashed() ? std::nullopt : doorway(tx, ty)) {
        // The real target waits here while the pet walks to the doorway, and arrive then travels
        // on to it.
        m_pendingTarget = DeskPoint { tx, ty };
        tx = door->x;
        ty = door->y;
        doorRoute = Route::line;
    }

    const RoamBox b = bounds();
    t.from = { m_x, m_y };
    t.to = clampInto(b, tx, ty);
    t.progress = 0;
    m_motion = RoamMotion::travel;

    // The doorway's line outranks the requested route, and a random route is drawn only when
    // neither is given.
    t.route = doorRoute ? *doorRoute : only ? *only : pickRoute();

    const double dx = t.to.x - t.from.x;
    const double dy = t.to.y - t.from.y;
    const double d = std::hypot(dx, dy);
    switch (t.route) {
    case Route::hop:
        // Longer hops rise higher, up to a distance of 4.5 sizes. At size 75 the bow grows from
        // about 35 for a hop on the spot to 63.75 at 337.5 points.
        t.bow = .85 * size * (.55 + .45 * clampTo(d / (4.5 * size), 0.0, 1.0));
        break;
    case Route::pounce:
        t.bow = .85 * size * .45;
        break;
    case Route::drop:
        t.bow = .3 * size;
        break;
    case Route::curve:
    case Route::tumble:
        // The random sign decides to which side of the straight line the path bends.
        t.bow = .28 * d * (m_rng.nextBool() ? 1 : -1);
        break;
    case Route::zigzag:
        t.bow = .09 * d * (m_rng.nextBool() ? 1 : -1);
        break;
    case Route::line:
    case Route::creep:
        t.bow = 0;
        break;
    }

    const auto startArea = areaAt(t.from.x + s, t.from.y + s);
    const auto endArea = areaAt(t.to.x + s, t.to.y + s);
    // Within one screen the bow must fit that screen; a trip between screens may use the whole
    // bounds.
    const RoamBox fit = startArea && endArea && *startArea == *endArea ? room.areaBounds(*startArea) : b;
    const double midX = (t.from.x + t.to.x) / 2;
    const double midY = (t.from.y + t.to.y) / 2;
    if (t.jumps() || t.route == Route::drop) {
        // The peak may not pass the top of the box: with the midpoint 30 below it, a bow of 63.75
        // is cut to 30.
        t.bow = std::min(t.bow, std::max(midY - fit.t, 0.0));
    } else if (t.bends()) {
        // The last two arguments are the line's direction turned by a right angle. The lower limit
        // of 1 avoids dividing by zero when the pet is already at its target.
        const double length = std::max(d, 1.0);
        t.bow = RoamTravel::fitBow(fit, t.bow, midX, midY, -dy / length, dx / length);
    }

    t.landed = false;
    t.crouchAt = t.route == Route::pounce ? .34 : .17;
    t.landAt = t.route == Route::pounce ? .88 : .74;

    // Footsteps need a walking style and a line longer than half the pet. In other cases the phase
    // is set to -1, because stepTravel leaves it alone when there are no steps.
    if (t.route == Route::line && isWalker(pace.style) && d > .5 * size) {
        std::tie(t.steps, t.stepLift) = gaitFor(d, size);
    } else {
        t.steps = 0;
        t.stepLift = 0;
        m_look.stepPhase = -1;
    }

    double seconds = 0;
    if (t.route == Route::hop && d < 1)
        seconds = 1.08;
    else if (t.route == Route::pounce)
        seconds = (.312 * d + 620) / 1000;
    else
        seconds = lineSeconds(d);
    // A hop of 100 points would take .563 s by the line formula and is stretched to .72.
    if (t.route == Route::hop)
        seconds = std::max(seconds, .72);
    // A creep over 200 points takes .706 * 3.6, about 2.54 s.
    if (t.route == Route::creep)
        seconds *= 3.6;
    if (t.route == Route::drop)
        seconds *= .45;
    t.duration = m_leash.tempo * slow * pace.tripTempo * seconds;

    // Called last, when the travel is fully set up, so the hook can start another one without it
    // being overwritten here. The direction it gets is that of the clamped move.
    if (hooks.onTravel)
        hooks.onTravel(dx, dy);
}

void Roam::stepTravel(double dtSec)
{
    // Scripted moves share the travel motion, so they are told apart by the plan alone.
    if (m_plan) {
        stepMove(dtSec);
        return;
    }
    RoamTravel& t = m_travel;
    const double advanced = t.progress + dtSec / t.duration;
    // A zero or broken duration ends the travel at once.
    t.progress = t.duration > 0 && std::isfinite(advanced) ? std::min(advanced, 1.0) : 1.0;
    m_look.gather = t.gatherAt(t.progress);
    m_look.rise = t.riseAt(t.progress);

    const std::optional<double> landing = t.landing();
    if (!t.landed && landing && t.progress >= *landing) {
        // Set before the hook runs, so the landing is reported once per travel even though later
        // frames also lie past it.
        t.landed = true;
        if (hooks.onLand)
            hooks.onLand(t.route);
    }

    const DeskPoint p = t.at(t.progress);
    if (t.route == Route::line && t.steps > 0)
        m_look.stepPhase = t.stepPhaseAt(t.progress);
    place(p.x, p.y, dtSec);
    if (t.progress >= 1)
        arrive();
}

void Roam::place(double px, double py, double dtSec)
{
    const RoamBox b = bounds();
    // Off stage the position is taken as given, so the pet can be outside the screens.
    if (!m_offStage) {
        px = clampTo(px, b.l, b.r);
        py = clampTo(py, b.t, b.b);
    }
    m_x = px;
    m_y = py;
    if (leashHolds() && !m_offStage) {
        const double s = room.size / 2;
        // A flung pet may stretch the leash before it is held hard.
        const double radius = m_motion == RoamMotion::fling ? Leash::farLimit * m_leash.length : m_leash.length;
        // The leash circle can push the pet out of the box, so the result is clamped to the box
        // again.
        const QPointF c = Leash::clamp(m_leash.peg->x, m_leash.peg->y, m_x + s, m_y + s, radius);
        const DeskPoint held = clampInto(b, c.x() - s, c.y() - s);
        m_x = held.x;
        m_y = held.y;
    }
    // Speed comes from the distance really covered after clamping. stepFling passes 0 to keep the
    // fling's own velocity, and the NaN left by put stops a jump from counting as speed.
    if (dtSec > 0 && !std::isnan(m_lastX)) {
        m_vx = (m_x - m_lastX) / dtSec;
        m_vy = (m_y - m_lastY) / dtSec;
    }
    m_lastX = m_x;
    m_lastY = m_y;
    noteArea();
}

void Roam::arrive()
{
    // The pending target comes before the legs because it is the unfinished rest of the current
    // one. It is cleared before travelTo, which may set a new one for another doorway.
    if (m_pendingTarget) {
        const DeskPoint target = *m_pendingTarget;
        m_pendingTarget.reset();
        travelTo(target.x, target.y);
        return;
    }
    if (!m_legs.empty()) {
        const RoamLeg leg = m_legs.front();
        m_legs.erase(m_legs.begin());
        travelTo(leg.x, leg.y, leg.route);
        return;
    }
    // Reached when nothing is left of the trip, so the pet does not stop reeling or rest between
    // legs.
    m_leash.reeling = false;
    m_vx = 0;
    m_vy = 0;
    rest();
}

void Roam::rest()
{
    // The motion is at rest before the hook runs, so a trip started from onRest is not undone
    // here.
    m_motion = RoamMotion::rest;
    m_look.settle();
    if (hooks.onRest)
        hooks.onRest();
}

void Roam::advance(double dtSec)
{
    // A frame without a usable time step moves nothing.
    if (!std::isfinite(dtSec) || dtSec < 0)
        return;
    switch (m_motion) {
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

void Roam::clearTrip()
{
    // Without this, a later arrive would resume the old trip after the pet was put down or flung.
    m_pendingTarget.reset();
    m_legs.clear();
}

void Roam::put(double px, double py)
{
    px = finiteOr(px, m_x);
    py = finiteOr(py, m_y);
    clearTrip();
    m_offStage = false;
    endMove();
    // Settles the look directly instead of calling rest, so onRest is not reported for a pet that
    // was put somewhere.
    if (m_motion != RoamMotion::rest) {
        m_motion = RoamMotion::rest;
        m_look.settle();
    }
    // A put is no motion: nothing of a fling's speed or lean stays behind.
    m_vx = 0;
    m_vy = 0;
    m_lastX = std::numeric_limits<double>::quiet_NaN();
    m_lastY = std::numeric_limits<double>::quiet_NaN();
    const DeskPoint held = clampInto(bounds(), px, py);
    m_x = held.x;
    m_y = held.y;
    noteArea();
}

// ---- Flings ----

void Roam::fling(double fvx, double fvy, double brake)
{
    clearTrip();
    endMove();
    m_fling = Fling({ fvx, fvy }, brake);
    // Read back from the fling rather than from the arguments, so these fields match what it
    // really holds.
    m_vx = m_fling.velocity().x;
    m_vy = m_fling.velocity().y;
    m_motion = RoamMotion::fling;
    m_look.settle();
}

void Roam::stepFling(double dtSec)
{
    // A velocity the owner wrote while dragging may be no number; such a pet just settles.
    m_fling.setVelocity({ m_vx, m_vy });
    const int n = m_fling.substeps(room.size, dtSec);
    for (int i = 0; i < n && m_motion == RoamMotion::fling; ++i) {
        // Walls and leash are worked out anew for each substep, since crossing onto another screen
        // changes which sides are open. The loop also ends once a hook or a rest changes the
        // motion.
        const Fling::Step step = m_fling.step({ m_x, m_y }, { room.size, walls(), flingLeash() }, dtSec / n);
        m_vx = m_fling.velocity().x;
        m_vy = m_fling.velocity().y;
        place(step.at.x, step.at.y, 0);
        if (step.hitX && hooks.onHit)
            hooks.onHit(*step.hitX);
        if (step.hitY && hooks.onHit)
            hooks.onHit(*step.hitY);
        if (step.rests) {
            // Cleared before rest, whose hook may start a new fling that must survive.
            m_fling = Fling {};
            rest();
        }
    }
}

// ---- Scripted moves ----

void Roam::startMove(MovePlan movePlan)
{
    // The legs are kept, so they follow once the plan has run out and stepMove calls arrive.
    m_pendingTarget.reset();
    m_plan = std::move(movePlan);
    // Lets a running stepMove notice that a callback replaced its plan, which the presence of a
    // plan alone would not show.
    ++m_moveSerial;
    m_puffIndex = 0;
    m_cueIndex = 0;
    m_travel.progress = 0;
    m_travel.duration = m_plan->duration;
    m_motion = RoamMotion::travel;
}

void Roam::stepMove(double dtSec)
{
    double& progress = m_travel.progress;
    const double advanced = progress + dtSec / m_plan->duration;
    // A plan with a zero or negative duration jumps to its last frame, and its puffs and cues are
    // still delivered.
    progress = m_plan->duration > 0 && std::isfinite(advanced) ? std::min(advanced, 1.0) : 1.0;
    Moves::sample(*m_plan, m_frame, progress);
    m_look.gather = m_frame.gather;
    m_look.rise = m_frame.rise;
    m_look.stepPhase = m_frame.stepPhase;
    // Brings the angle into 0 to 360, so -90 becomes 270, and a spin that is no number counts as
    // 0.
    m_look.spin = floorMod(finiteOr(m_frame.spin, 0), 360.0);
    place(m_frame.x, m_frame.y, dtSec);

    // A callback may start another move or travel; then this one is no longer ours to finish.
    const std::uint64_t serial = m_moveSerial;
    const auto stillOurs = [&] { return m_plan && m_moveSerial == serial; };
    // A long frame delivers all puffs it passed: with puffs at .1 and .2, a progress of .25 fires
    // both. The loop stops at the first later one, so the list must be sorted by time.
    while (stillOurs() && m_puffIndex < m_plan->puffs.size() && m_plan->puffs[m_puffIndex].at <= progress) {
        // Copied, with the index moved on first, because the hook may replace the plan and free
        // the list it came from.
        const MovePuff puff = m_plan->puffs[m_puffIndex++];
        if (hooks.onPuff)
            hooks.onPuff(puff);
    }
    while (stillOurs() && m_cueIndex < m_plan->cues.size() && m_plan->cues[m_cueIndex].at <= progress) {
        const MoveCue cue = m_plan->cues[m_cueIndex++];
        if (hooks.onCue)
            hooks.onCue(cue);
    }
    if (stillOurs() && progress >= 1) {
        // The plan must be gone before arrive, or a leg started there would be stepped as this
        // plan.
        endMove();
        arrive();
    }
}

void Roam::endMove()
{
    // Without a plan the look stays untouched, so travelTo can call this freely between legs.
    if (!m_plan)
        return;
    m_plan.reset();
    ++m_moveSerial;
    m_look.spin = 0;
    m_look.settle();
}

}
