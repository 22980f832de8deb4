/*
 * Turns a fitted plan and a progress share into one frame of position and body pose. The entry
 * point clears the pose, hands the frame to a per-move script, then clamps the position to the
 * plan's area. The scripts cut progress into phases, rescale each to its own 0..1 share and build
 * the pose from a few small easing curves. Neighbouring phases mostly share their end values, so a
 * change to one formula usually needs the matching change in the next phase. Nothing is remembered
 * between calls; all state lives in the plan and the frame passed in.
 */
#include "pet/desk/motion/move_sampler.h"

#include "pet/desk/motion/move_plan.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
// Bounce lists live on the stack; plans ask for four bounces.
constexpr int maxBounces = 16;

// Rescales v from the range p..q to 0..1 and holds it at the ends outside that range. With 0.2 and
// 0.6, a v of 0.35 gives 0.375. The two bounds must differ, since their difference is the divisor.
double seg(double v, double p, double q)
{
    return clampTo((v - p) / (q - p), 0.0, 1.0);
}

// A parabola that is 0 at s = 0 and s = 1 and peaks at 1 for s = 0.5, which gives jumps their arc.
double hump(double s)
{
    return 4 * s * (1 - s);
}

// Rises over the first share e and falls over the last share e.
double env(double v, double e)
{
    // Being 0 at both ends, this factor lets a script multiply in a lean or squash without a jump
    // at the start or finish. The share e must be above 0.
    return smoothstep(std::min(1.0, v / e)) * smoothstep(std::min(1.0, (1 - v) / e));
}

// A damped wobble that dies out as s goes from 0 to 1.
double ring(double s, double g)
{
    // The sine makes it 0 at s = 0 and the squared factor makes it 0 at s = 1, so it can follow a
    // landing without a step in the pose.
    return g * std::sin(3 * pi * s) * (1 - s) * (1 - s);
}

// Keeps a squash close to the moment of contact: halfway through a hop the result is only about
// 0.016, while at contact it is 1.
double pow6(double v)
{
    const double cube = v * v * v;
    return cube * cube;
}

// How the loop scripts meet the start exactly: the offset between the start and the
// anchor is added in full at both ends and faded out over the first and last share f.
void blendInOut(const MovePlan& plan, MoveFrame& frame, double v, double tx, double ty, double ax, double ay, double f)
{
    // k is 1 at v = 0 and v = 1 and 0 in between; with f = 0.15 it has dropped to a half at v =
    // 0.075. The start is met exactly only if the path point (tx, ty) equals the anchor (ax, ay)
    // at both ends, so callers must pass a closed path and its own starting point.
    const double k = 1 - smoothstep(seg(v, 0, f)) + smoothstep(seg(v, 1 - f, 1));
    frame.x = tx + (plan.fromX - ax) * k;
    frame.y = ty + (plan.fromY - ay) * k;
}

void blend(const MovePlan& plan, MoveFrame& frame, double v, double tx, double ty)
{
    blendInOut(plan, frame, v, tx, ty, plan.mx, plan.my, 0.15);
}

void atFrom(const MovePlan& plan, MoveFrame& frame)
{
    frame.x = plan.fromX;
    frame.y = plan.fromY;
}

void atTo(const MovePlan& plan, MoveFrame& frame)
{
    frame.x = plan.toX;
    frame.y = plan.toY;
}

void along(const MovePlan& plan, MoveFrame& frame, double p)
{
    frame.x = lerp(plan.fromX, plan.toX, p);
    frame.y = lerp(plan.fromY, plan.toY, p);
}

void lookAt(MoveFrame& frame, double lookX, double lookY)
{
    frame.look = true;
    frame.lookX = lookX;
    frame.lookY = lookY;
}

bool hasZoomiesPath(const MovePlan& plan)
{
    // n counts path segments, so there is one more waypoint than that, with two coordinates each.
    // For n = 3 the plan needs 8 values in pts and 4 each in cum and leans. The spline indexes
    // these vectors without checks and relies on this test.
    const auto points = static_cast<std::size_t>(plan.n) + 1;
    return plan.n >= 1 && plan.pts.size() >= 2 * points && plan.cum.size() >= points && plan.leans.size() >= points;
}

// A uniform Catmull-Rom spline through the zoomies waypoints, walked by chord length;
// sets the position and returns the lean there.
double spline(const MovePlan& plan, MoveFrame& frame, double k)
{
    const int n = plan.n;
    const auto cum = [&plan](int i) { return plan.cum[static_cast<std::size_t>(i)]; };
    const double target = k * cum(n);
    int i = 0;
    // Finds the segment holding the target length. Stopping at n - 1 keeps i + 1 a valid waypoint
    // even at the very end of the path.
    while (i < n - 1 && target > cum(i + 1))
        ++i;
    // The share of the current segment already covered. The floor of 0.001 avoids a division by
    // zero when two waypoints coincide.
    const double e = clampTo((target - cum(i)) / std::max(cum(i + 1) - cum(i), 0.001), 0.0, 1.0);
    const auto coordinate = [&](int axis) {
        const auto point = [&](int index) { return plan.pts[static_cast<std::size_t>(2 * index + axis)]; };
        // The first and last segments lack an outer neighbour, so the end waypoint is used twice.
        // The curve still passes through p1 at e = 0 and p2 at e = 1, but it may swing outside the
        // waypoints in between.
        const double p0 = point(std::max(i - 1, 0));
        const double p1 = point(i);
        const double p2 = point(i + 1);
        const double p3 = point(std::min(i + 2, n));
        return 0.5
            * (2 * p1 + (p2 - p0) * e + (2 * p0 - 5 * p1 + 4 * p2 - p3) * e * e
                + (3 * p1 - p0 - 3 * p2 + p3) * e * e * e);
    };
    frame.x = coordinate(0);
    frame.y = coordinate(1);
    const auto lean = [&plan](int index) { return plan.leans[static_cast<std::size_t>(index)]; };
    return lean(i) + (lean(i + 1) - lean(i)) * smoothstep(e);
}

void sampleBounce(const MovePlan& plan, MoveFrame& frame, double u, double m)
{
    const int n = std::clamp(plan.n, 1, maxBounces);
    std::array<double, maxBounces> heights {};
    std::array<double, maxBounces> times {};
    double total = 0;
    for (int i = 0; i < n; ++i) {
        // Each hop reaches 0.55 of the height before it, and its time goes with the square root of
        // its height, as in free fall. For a first height of 100 and four hops the heights are
        // 100, 55, 30.25 and about 16.6, with relative times 10, 7.4, 5.5 and 4.1.
        heights[static_cast<std::size_t>(i)] = plan.a * std::pow(0.55, i);
        times[static_cast<std::size_t>(i)] = std::sqrt(std::max(0.0, heights[static_cast<std::size_t>(i)]));
        total += times[static_cast<std::size_t>(i)];
    }
    // Without a positive height there is no time to share out and a is no valid divisor, so the
    // pet just travels in a straight line. The negated test also catches NaN.
    if (!(total > 0) || !(plan.a > 0)) {
        along(plan, frame, u);
        return;
    }
    const auto h = [&heights](int i) { return heights[static_cast<std::size_t>(i)]; };
    // The hops fill the first 84 percent of the move. The loop finds the hop in the air, passed
    // being the time used by the hops before it.
    if (u < 0.84) {
        const double target = (u / 0.84) * total;
        int i = 0;
        double passed = 0;
        while (i < n - 1 && target > passed + times[static_cast<std::size_t>(i)]) {
            passed += times[static_cast<std::size_t>(i)];
            ++i;
        }
        const double d = times[static_cast<std::size_t>(i)];
        const double f = clampTo((target - passed) / d, 0.0, 1.0);
        // Only the first hop starts at the plan's start height; later ones start and end on the
        // landing level. Screen y grows downwards, so the arc is subtracted.
        const double base = i == 0 ? plan.fromY : plan.toY;
        // passed + d * f is simply the elapsed hop time, so the sideways speed stays constant
        // across all hops.
        frame.x = lerp(plan.fromX, plan.toX, (passed + d * f) / total);
        frame.y = base + (plan.toY - base) * f - h(i) * hump(f);
        frame.rise = h(i) * hump(f) / plan.a;
        // The first term is the squash left over from the previous landing, the second the one
        // building up to the next. Both use the height of the hop that ends at that contact, so
        // the value matches on either side of it.
        frame.gather = (i > 0 ? 0.55 * h(i - 1) / plan.a : 0.0) * pow6(1 - f) + 0.55 * h(i) / plan.a * pow6(f);
        frame.spin = 6 * m * hump(f) * h(i) / plan.a;
    } else {
        const double s = seg(u, 0.84, 1);
        atTo(plan, frame);
        // Starts at the squash of the last landing, swings once into a stretch and dies out at s =
        // 1.
        frame.gather = 0.55 * h(n - 1) / plan.a * (1 - s) * std::cos(2 * pi * s);
    }
}

void sampleZoomies(const MovePlan& plan, MoveFrame& frame, double u)
{
    if (!hasZoomiesPath(plan)) {
        along(plan, frame, u);
        return;
    }
    // The last 1.4 seconds are the flop.
    const double te = plan.duration > 1.4 ? 1 - 1.4 / plan.duration : 0.06;
    // For a short run te can be 0.06 or less. The running branch is then never entered, which also
    // keeps its seg call from dividing by zero.
    if (u < 0.06) {
        atFrom(plan, frame);
        frame.gather = 0.4 * std::sin(pi * seg(u, 0, 0.06));
    } else if (u < te) {
        const double s = seg(u, 0.06, te);
        const double k = smoothstep(s);
        const double lean = spline(plan, frame, k);
        // Fades the waypoint lean in and out, so the pet starts and ends the run upright whatever
        // leans the plan holds.
        const double e = env(s, 0.08);
        frame.spin = lean * e;
        frame.gather = -0.15 * e;
        // One step per 0.4 sizes of path.
        if (plan.size > 0)
            frame.stepPhase = pi * k * plan.cum[static_cast<std::size_t>(plan.n)] / (0.4 * plan.size);
    } else {
        const double s = seg(u, te, 1);
        atTo(plan, frame);
        // Flattens within the first 15 percent of the flop, stays flat until 60 percent and then
        // recovers to a neutral pose.
        frame.gather = 0.55 * smoothstep(seg(s, 0, 0.15)) * (1 - smoothstep(seg(s, 0.6, 1)));
    }
}

void runScript(const MovePlan& plan, MoveFrame& frame, double u)
{
    const double m = plan.d;
    const double S = plan.size;
    const double a = plan.a;
    const double b = plan.b;
    // Scripts divide by n, so a plan that leaves it at 0 is treated as one step.
    const int n = std::max(plan.n, 1);
    const double mx = plan.mx;
    const double my = plan.my;
    // Step counter scripts: which step, and how far into it.
    const double q = u * n;
    // For n = 3 and u = 0.5, q is 1.5, so this is step 1 at half way. At u = 1 the floor would
    // start a step past the last one; the limit keeps j at n - 1 with f = 1, the end of the last
    // step.
    const int j = std::min(static_cast<int>(std::floor(q)), n - 1);
    const double f = q - j;

    switch (plan.move) {
    case Move::scurry: {
        const double k = smoothstep(u);
        // The lower limit of 1 keeps the division below valid when start and end coincide. (nx,
        // ny) is then the direction at right angles to the path.
        const double dist = std::max(std::hypot(plan.toX - plan.fromX, plan.toY - plan.fromY), 1.0);
        const double nx = -(plan.toY - plan.fromY) / dist;
        const double ny = (plan.toX - plan.fromX) / dist;
        const double leg = n * k;
        const double legIndex = std::floor(leg);
        const double legShare = leg - legIndex;
        // A triangle wave that leaves the line and returns to it once per leg, on alternating
        // sides. With n = 4 and k = 0.375 the leg is 1.5, so the pet is at full width on the
        // second side. It is 0 at whole legs, so the move ends exactly on the target.
        double zig = legShare < 0.5 ? 2 * legShare : 2 - 2 * legShare;
        if (std::fmod(legIndex, 2.0) != 0)
            zig = -zig;
        zig *= a;
        frame.x = lerp(plan.fromX, plan.toX, k) + nx * zig;
        frame.y = lerp(plan.fromY, plan.toY, k) + ny * zig;
        frame.spin = 6 * m * env(u, 0.12) + 8 * std::cos(pi * n * k) * env(u, 0.12);
        frame.stepPhase = 2 * pi * n * k;
        return;
    }
    case Move::twirl:
        atFrom(plan, frame);
        if (u < 0.18) {
            frame.gather = 0.5 * std::sin(pi * seg(u, 0, 0.18));
        } else if (u < 0.82) {
            const double s = seg(u, 0.18, 0.82);
            const double h = hump(s);
            frame.y = plan.fromY - a * h;
            frame.rise = 0.4 * h;
            frame.spin = 360 * smoothstep(s);
            frame.gather = -0.15 * h;
        } else {
            const double s = seg(u, 0.82, 1);
            frame.gather = ring(s, 0.45);
            // Wobbles around 360 rather than 0, because the turn before it ended there; dropping
            // to 0 would show as a jump in the angle.
            frame.spin = 360 + 6 * std::sin(2 * pi * s) * (1 - s);
        }
        return;
    case Move::figureEight: {
        const double v = 2 * pi * smoothstep(seg(u, 0.04, 0.96));
        // Both sines are 0 when v is 0 or a full circle, so the path starts and ends on the anchor
        // as the blend requires. The doubled angle vertically makes the two loops.
        blend(plan, frame, u, mx + a * std::sin(v), my + (b / 2) * std::sin(2 * v));
        frame.spin = 12 * std::cos(v) * env(u, 0.1);
        return;
    }
    case Move::chaseTail:
        if (u < 0.8) {
            const double w = u / 0.8;
            const double v = 2 * pi * n * smoothstep(w);
            // The anchor is the loop's own starting point, one radius a behind the centre, not the
            // centre itself. Since n turns are whole, the path closes there and the last phase can
            // stand on the start.
            blendInOut(plan, frame, w, mx - m * a * std::cos(v), my - b * std::sin(v), mx - m * a, my, 0.12);
            frame.spin = 14 * m * env(w, 0.1);
            frame.stepPhase = 2 * v;
        } else {
            const double s = seg(u, 0.8, 1);
            atFrom(plan, frame);
            frame.spin = 10 * std::sin(4 * pi * s) * (1 - s);
        }
        return;
    case Move::skip: {
        // Even hops use height a and odd ones b. The lift reported in rise is measured against a,
        // hence the guard for a zero a below.
        const double g = j % 2 == 1 ? b : a;
        const double h = hump(f);
        frame.x = lerp(plan.fromX, plan.toX, u);
        frame.y = lerp(plan.fromY, plan.toY, u) - g * h;
        frame.rise = a != 0 ? g * h / a : 0.0;
        // The fade covers 12 percent of one hop rather than of the whole move, so more hops do not
        // weaken the first and last squash.
        const double e = env(u, 0.12 / n);
        const double flat = 1 - h;
        frame.gather = 0.3 * flat * flat * flat * flat * e;
        frame.spin = 5 * m * e;
        frame.stepPhase = pi * q;
        return;
    }
    case Move::tiptoe: {
        // The ground is covered in the first 55 percent of each step and the pet stands for the
        // rest. With n = 4 and u = 0.4, q is 1.6, so it waits at half the path until u = 0.5.
        const double s = seg(f, 0, 0.55);
        const double p = (j + smoothstep(s)) / n;
        along(plan, frame, p);
        frame.y -= 0.03 * S * hump(s);
        const double e = env(u, 0.08);
        frame.gather = -0.22 * e;
        frame.rise = 0.1 * e;
        frame.spin = 3 * m * e;
        frame.stepPhase = pi * (j + smoothstep(s));
        // Glances happen only while standing, ahead after odd steps and behind after even ones.
        // The gaze is released before the end of the move.
        if (f > 0.6 && u < 0.97) {
            if (j % 2 == 1)
                lookAt(frame, 0.6 * m, -0.15);
            else
                lookAt(frame, -0.85 * m, 0.1);
        }
        return;
    }
    case Move::dash: {
        double p = 0;
        if (u < 0.15) {
            const double w = std::sin(pi * seg(u, 0, 0.15));
            p = -0.04 * w; // a small step back
            frame.gather = 0.45 * w;
            frame.spin = -5 * m * w;
        } else if (u < 0.7) {
            const double s = seg(u, 0.15, 0.7);
            p = 0.85 * std::pow(s, 1.6);
            frame.gather = -0.15 * smoothstep(s);
            frame.spin = 10 * m * smoothstep(s);
            frame.stepPhase = 8 * pi * s;
        } else {
            const double s = seg(u, 0.7, 1);
            const double w = std::sin(pi * s);
            const double c = 1 - s;
            // Picks up at the 0.85 where the sprint ended and slows down to exactly 1. Gather and
            // spin likewise start from the sprint's -0.15 and 10 degrees and end at 0.
            p = 0.85 + 0.15 * (1 - c * c);
            frame.gather = -0.15 * c * c * c + 0.55 * w * c;
            frame.spin = 10 * m * c * c - 18 * m * w + 4 * std::sin(3 * pi * s) * s * c;
            frame.stepPhase = 8 * pi;
        }
        along(plan, frame, p);
        return;
    }
    case Move::bounceDown:
        sampleBounce(plan, frame, u, m);
        return;
    case Move::wallClimb: {
        const double tilt = -28 * m;
        if (u < 0.2) {
            const double k = smoothstep(seg(u, 0, 0.2));
            frame.x = lerp(plan.fromX, mx, k);
            frame.y = plan.fromY;
            frame.spin = tilt * k;
            frame.rise = 0.3 * k;
            // The approach ends at a phase of 3 pi, which is why the climb below adds 3 to its
            // pull count: the gait runs on without a skip.
            frame.stepPhase = 3 * pi * k;
        } else if (u < 0.6) {
            const double pull = n * seg(u, 0.2, 0.6);
            // Climbs in n separate pulls with a short rest between them. With n = 4 and u = 0.35,
            // pull is 1.5, so the pet is half way through the second pull and at 0.375 of the
            // height.
            const int pullIndex = std::min(static_cast<int>(std::floor(pull)), n - 1);
            // Swings the body away from the wall in the middle of each pull and back to it at the
            // end.
            frame.x = mx - 0.06 * m * S * std::abs(std::sin(pi * pull));
            frame.y = plan.fromY + (pullIndex + smoothstep(pull - pullIndex)) / n * (my - plan.fromY);
            frame.spin = tilt + 6 * std::sin(2 * pi * pull);
            frame.rise = 0.3;
            frame.stepPhase = (pull + 3) * pi;
        } else if (u < 0.7) {
            const double s = seg(u, 0.6, 0.7);
            frame.x = mx;
            frame.y = my;
            frame.spin = tilt + 4 * std::sin(2 * pi * s);
            frame.rise = 0.3;
            lookAt(frame, -0.9 * m, 0.45);
        } else if (u < 0.92) {
            const double s = seg(u, 0.7, 0.92);
            frame.x = mx;
            // Squared time makes the drop speed up like a fall. It ends at the start height with a
            // stretch of -0.3 and a rise of 0.7, the values the landing phase begins with.
            frame.y = my + (plan.fromY - my) * s * s;
            frame.spin = tilt + 3 * std::sin(8 * pi * s);
            frame.gather = -0.3 * std::sin(pi * s / 2);
            frame.rise = 0.3 + 0.4 * s;
        } else {
            const double s = seg(u, 0.92, 1);
            const double k = smoothstep(s);
            const double c = 1 - s;
            frame.x = lerp(mx, plan.toX, k);
            frame.y = plan.fromY;
            frame.spin = tilt * (1 - k);
            frame.gather = -0.3 * c + 0.5 * std::sin(3 * pi * s) * c * c;
            frame.rise = 0.7 * c * c;
        }
        return;
    }
    case Move::balloon:
        if (u < 0.4) {
            const double s = seg(u, 0, 0.4);
            const double k = smoothstep(s);
            // One full sway of width b, back on the start column when the rise ends, so the hover
            // can hold plain fromX.
            frame.x = plan.fromX + b * std::sin(2 * pi * s);
            frame.y = lerp(plan.fromY, my, k);
            frame.gather = -0.25 * std::sin(pi * std::min(1.2 * s, 1.0));
            frame.rise = k;
        } else if (u < 0.5) {
            const double s = seg(u, 0.4, 0.5);
            frame.x = plan.fromX;
            frame.y = my - 0.04 * S * std::sin(2 * pi * s);
            frame.rise = 1;
            lookAt(frame, 0.6 * m, 0.4);
        } else {
            const double s = seg(u, 0.5, 1);
            const double k = smoothstep(s);
            const double w = std::sin(3 * pi * s);
            // Three half swings of width a while sinking. The sine is 0 at both ends, so the drift
            // starts under the hover point and lands on the target; the tilt follows the cosine
            // and is strongest when the pet crosses the middle.
            frame.x = lerp(plan.fromX, plan.toX, k) + a * w;
            frame.y = lerp(my, plan.toY, k) - 0.08 * S * std::abs(w) * (1 - s);
            frame.spin = 14 * std::cos(3 * pi * s) * env(s, 0.2);
            frame.rise = 1 - k;
        }
        return;
    case Move::roll: {
        const double k = u < 0.12 ? 0.0 : u < 0.85 ? smoothstep(seg(u, 0.12, 0.85)) : 1.0;
        along(plan, frame, k);
        frame.y -= 0.04 * S * std::abs(std::sin(2 * pi * n * k));
        // Tied to the distance covered, so n whole turns finish just as the pet arrives. The
        // wobble after the roll is added on top of that final angle.
        frame.spin = 360 * m * n * k;
        if (u < 0.12) {
            frame.gather = 0.35 * std::sin(pi * seg(u, 0, 0.12));
        } else if (u < 0.85) {
            frame.gather = 0.1 * std::sin(pi * seg(u, 0.12, 0.85));
        } else {
            const double s = seg(u, 0.85, 1);
            frame.gather = ring(s, 0.35);
            frame.spin += 8 * m * std::sin(2 * pi * s) * (1 - s);
        }
        return;
    }
    case Move::cartwheel:
        if (u < 0.2) {
            atFrom(plan, frame);
            frame.gather = 0.5 * std::sin(pi * seg(u, 0, 0.2));
        } else if (u < 0.78) {
            const double s = seg(u, 0.2, 0.78);
            const double h = hump(s);
            along(plan, frame, s);
            frame.y -= a * h;
            frame.rise = h;
            frame.spin = 360 * m * smoothstep(s);
            frame.gather = -0.2 * h;
        } else {
            const double s = seg(u, 0.78, 1);
            atTo(plan, frame);
            frame.gather = ring(s, 0.5);
            frame.spin = 360 * m + 6 * m * std::sin(2 * pi * s) * (1 - s);
        }
        return;
    case Move::ledgePeek:
        if (u < 0.12) {
            atFrom(plan, frame);
            frame.gather = 0.5 * std::sin(pi * seg(u, 0, 0.12));
        } else if (u < 0.35) {
            const double s = seg(u, 0.12, 0.35);
            frame.x = lerp(plan.fromX, mx, s);
            // Fast at take-off and slowing to a stop at the ledge, like the top of a jump. The
            // drop further down uses s * s for the opposite effect.
            frame.y = lerp(plan.fromY, my, 1 - (1 - s) * (1 - s));
            // Lifts off quickly, then eases to 0.5, the value held while perched and faded out
            // during the drop.
            frame.rise = std::min(4 * s, 1.0) * (1 - 0.5 * s);
            frame.gather = -0.25 * std::sin(pi * s);
        } else if (u < 0.75) {
            const double s = seg(u, 0.35, 0.75);
            frame.x = mx;
            frame.y = my + 0.03 * S * std::abs(std::sin(4 * pi * s));
            frame.gather = ring(seg(s, 0, 0.3), 0.3);
            frame.spin = 8 * m * std::sin(pi * s) + 3 * std::sin(6 * pi * s);
            frame.rise = 0.5;
            lookAt(frame, 0.25 * m, 1);
        } else if (u < 0.9) {
            const double s = seg(u, 0.75, 0.9);
            frame.x = lerp(mx, plan.toX, s);
            frame.y = lerp(my, plan.toY, s * s);
            frame.rise = 0.5 * (1 - s);
            frame.gather = -0.2 * std::sin(pi * s);
        } else {
            const double s = seg(u, 0.9, 1);
            atTo(plan, frame);
            frame.gather = ring(s, 0.5);
        }
        return;
    case Move::edgeSlide:
        if (u < 0.1) {
            atFrom(plan, frame);
            frame.gather = 0.45 * std::sin(pi * seg(u, 0, 0.1));
        } else if (u < 0.3) {
            const double s = seg(u, 0.1, 0.3);
            const double h = hump(s);
            frame.x = lerp(plan.fromX, mx, s);
            frame.y = lerp(plan.fromY, my, s) - a * h;
            frame.rise = h;
            frame.spin = -18 * m * smoothstep(s);
        } else if (u < 0.85) {
            const double s = seg(u, 0.3, 0.85);
            frame.x = mx;
            // The power above 1 makes the slide start slowly and gather speed down the wall.
            frame.y = lerp(my, plan.toY, std::pow(s, 1.7));
            frame.spin = -18 * m + 3 * s * std::sin(10 * pi * s);
            // The first term is a short shake on touching the wall. The second stretches the body
            // to -0.2, where the landing phase takes over.
            frame.gather = -ring(seg(s, 0, 0.25), 0.4) - 0.2 * std::sin(pi * s / 2);
            frame.rise = 0.4 * smoothstep(seg(s, 0, 0.2));
        } else {
            const double s = seg(u, 0.85, 1);
            const double k = smoothstep(s);
            const double c = 1 - s;
            frame.x = lerp(mx, plan.toX, k);
            frame.y = plan.toY;
            frame.spin = -18 * m * (1 - k);
            frame.gather = -0.2 * c + 0.5 * std::sin(3 * pi * s) * c * c;
            frame.rise = 0.4 * c * c;
        }
        return;
    case Move::lookBack: {
        double p = 1;
        // Walk half way, pause, walk the rest, pause. The initial p of 1 covers the last pause.
        if (u < 0.32)
            p = smoothstep(seg(u, 0, 0.32)) / 2;
        else if (u < 0.5)
            p = 0.5;
        else if (u < 0.82)
            p = 0.5 + smoothstep(seg(u, 0.5, 0.82)) / 2;
        // With a whole n the sine of this phase is 0 at p = 0.5 and p = 1, so the pet is down on
        // the ground during both pauses.
        const double g = 2 * pi * n * p;
        along(plan, frame, p);
        frame.y -= 0.05 * S * std::abs(std::sin(g));
        frame.stepPhase = g;
        const bool firstPause = u >= 0.32 && u < 0.5;
        const bool lastPause = u >= 0.82;
        if (firstPause || lastPause) {
            const double s = firstPause ? seg(u, 0.32, 0.5) : seg(u, 0.82, 1);
            if (u < 0.98)
                lookAt(frame, -0.9 * m, 0.05);
            frame.spin = -5 * m * std::sin(pi * s);
        }
        return;
    }
    case Move::stalk:
        if (u < 0.5) {
            const double s = seg(u, 0, 0.5);
            // A creeping ease: short surges with pauses between them.
            const double c = clampTo(s + 0.75 * std::sin(6 * pi * s) / (6 * pi), 0.0, 1.0);
            along(plan, frame, 0.45 * c);
            frame.gather = 0.4 * smoothstep(seg(s, 0, 0.2));
            frame.stepPhase = 6 * pi * c;
            lookAt(frame, m, 0.1);
        } else if (u < 0.66) {
            const double s = seg(u, 0.5, 0.66);
            along(plan, frame, 0.45);
            // Deepens the crouch from the 0.4 of the creep to 0.55, the value the pounce releases
            // at take-off.
            frame.gather = 0.4 + 0.15 * std::sin(pi * s / 2);
            frame.spin = 5 * s * std::sin(10 * pi * s);
            lookAt(frame, m, 0.1);
        } else if (u < 0.86) {
            const double s = seg(u, 0.66, 0.86);
            const double h = hump(s);
            along(plan, frame, 0.45 + 0.55 * s);
            frame.y -= a * h;
            frame.rise = h;
            frame.gather = 0.55 * pow6(1 - s) - 0.25 * h;
            frame.spin = 10 * m * std::sin(pi * s);
        } else {
            const double s = seg(u, 0.86, 1);
            atTo(plan, frame);
            frame.gather = ring(s, 0.5);
        }
        return;
    case Move::inchworm: {
        // The first half of each step bunches the body up, the second stretches it. The lift
        // appears only while stretching: at f = 0.75 the body is fully stretched and 0.05 sizes
        // up.
        const double w = std::sin(2 * pi * f);
        along(plan, frame, (j + smoothstep(f)) / n);
        frame.y -= 0.05 * S * std::max(0.0, -w);
        frame.gather = 0.45 * w;
        frame.spin = 4 * m * w;
        return;
    }
    case Move::zoomies:
        sampleZoomies(plan, frame, u);
        return;
    case Move::wobble: {
        const double k = 0.3 * smoothstep(u) + 0.7 * u;
        const double g = pi * n * k;
        along(plan, frame, k);
        frame.y -= 0.04 * S * std::abs(std::sin(g));
        frame.spin = 11 * std::sin(g) * env(u, 0.1);
        frame.stepPhase = g;
        return;
    }
    case Move::scoot: {
        const double s1 = seg(f, 0, 0.3);
        // Each scoot is a quick push in the first 30 percent of the step that slows to a stop; the
        // rest of the step only rocks the body back.
        along(plan, frame, (j + 1 - (1 - s1) * (1 - s1)) / n);
        const double e = env(u, 0.1);
        frame.gather = 0.35 * e;
        frame.spin = (4 * m * std::sin(pi * s1) - 6 * m * std::sin(pi * seg(f, 0.3, 1))) * e;
        return;
    }
    }
    // Reached only by a value outside the listed moves, as each case above returns.
    along(plan, frame, u);
}

}

void Moves::sample(const MovePlan& plan, MoveFrame& frame, double progress)
{
    // A NaN fails every comparison, so it would slip into the phase tests; it is turned into the
    // start of the move first.
    const double u = std::isnan(progress) ? 0.0 : clampTo(progress, 0.0, 1.0);
    // The frame is reused, and scripts set only the pose fields they need, so old values must be
    // cleared here. Position is not cleared because each script path writes it.
    frame.spin = 0;
    frame.gather = 0;
    frame.rise = 0;
    frame.lookX = 0;
    frame.lookY = 0;
    frame.stepPhase = -1;
    frame.look = false;

    runScript(plan, frame, u);

    // A sway or a spline overshoot never leaves the room the plan was fitted to.
    const double l = plan.area[0];
    const double t = plan.area[1];
    // A non-finite position falls back to the start, and then to the area's edge. The upper bound
    // is never let below the lower one, so an area with its right side left of its left side pins
    // the pet to the left.
    frame.x = clampTo(finiteOr(finiteOr(frame.x, plan.fromX), l), l, std::max(plan.area[2], l));
    frame.y = clampTo(finiteOr(finiteOr(frame.y, plan.fromY), t), t, std::max(plan.area[3], t));
}

}
