/*
 * Turns a chosen move and the pet's surroundings into a complete MovePlan, or into nothing when
 * the room is too small for it. Moves::plan first rejects unusable numbers and measures a Room,
 * then each case derives distances, counts and durations from the pet's size and the available
 * space and hands them to make(). There the start, the clamped end and the optional Shape values
 * are assembled. Only zoomies builds a path of points, in its own function. Random draws come from
 * the caller's source, and a move may use some before it is refused.
 */
#include "pet/desk/motion/move_plan.h"

#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

// With y growing downwards, (0, -1) points up from the floor; the puffs at a side wall use (-X,
// 0), away from the wall.
constexpr MovePuff floorPuff(double at, double size)
{
    return { at, 0, -1, size };
}

// The room around the pet, measured once per plan.
struct Room {
    double l = 0;
    double t = 0;
    double R = 0; // right bound, never below l
    double B = 0; // bottom bound, never below t
    double width = 0;
    double height = 0;
    double s = 0;
    double x = 0;
    double y = 0;
    double roomRight = 0;
    double roomLeft = 0;
    double W = 0; // room on the roomier side
    double U = 1; // towards the roomier side, right on a tie
    double X = -1; // towards the nearer side edge, left on a tie
    double edgeX = 0;

    double cx(double v) const { return clampTo(v, l, R); }
    double cy(double v) const { return clampTo(v, t, B); }
};

// The optional shape values of a plan; what a move leaves out stays at its default.
struct Shape {
    // Left empty, this becomes U in make(); the moves at a side wall set it to X instead.
    std::optional<double> d;
    double a = 0;
    double b = 0;
    int n = 0;
    double mx = 0;
    double my = 0;
    std::vector<double> pts;
    std::vector<double> cum;
    std::vector<double> leans;
    std::vector<MovePuff> puffs;
    std::vector<MoveCue> cues;
};

MovePlan make(Move move, const Room& room, const MoveArea& area, double endX, double endY, double duration, Shape shape)
{
    MovePlan plan;
    plan.move = move;
    plan.fromX = room.x;
    plan.fromY = room.y;
    // The end is clamped here for every move, so a case may pass a target slightly outside the
    // room.
    plan.toX = room.cx(endX);
    plan.toY = room.cy(endY);
    plan.duration = duration;
    plan.area = area;
    plan.size = room.s;
    plan.d = shape.d.value_or(room.U);
    plan.a = shape.a;
    plan.b = shape.b;
    plan.n = shape.n;
    plan.mx = shape.mx;
    plan.my = shape.my;
    plan.pts = std::move(shape.pts);
    plan.cum = std::move(shape.cum);
    plan.leans = std::move(shape.leans);
    plan.puffs = std::move(shape.puffs);
    plan.cues = std::move(shape.cues);
    return plan;
}

int floorCount(double v)
{
    // NaN fails the comparison and gives 0. The cap comes before the cast because converting a
    // double too large for int is undefined.
    return v > 0 ? static_cast<int>(std::min(std::floor(v), 1e6)) : 0;
}

int roundCount(double v)
{
    return static_cast<int>(std::clamp(roundHalfAway(v), -1e6, 1e6));
}

std::optional<MovePlan> planZoomies(const Room& room, const MoveArea& area, RandomSource& random)
{
    const double s = room.s;
    // The margin is at most a quarter of the shorter side, so the low bounds stay at or below the
    // high ones even in a tiny room.
    const double mg = std::min(0.35 * s, std::min(room.width, room.height) / 4);
    // Draws from 0 up to 1 give six to eight legs.
    const int count = floorCount(3 * random.nextDouble()) + 6;
    const double loX = room.l + mg;
    const double hiX = room.R - mg;
    const double loY = room.t + mg;
    const double hiY = room.B - mg;
    // Besides the margins, a point must stay near the start: within 45 percent of the width and 30
    // percent of the height.
    const auto acceptable = [&](double px, double py) {
        return px >= loX && px <= hiX && py >= loY && py <= hiY
            && std::abs(px - room.x) <= 0.45 * room.width && std::abs(py - room.y) <= 0.3 * room.height;
    };

    double heading = 2 * pi * random.nextDouble();
    std::vector<double> pts;
    pts.reserve(static_cast<std::size_t>(2 * (count + 1)));
    pts.push_back(room.x);
    pts.push_back(room.y);
    for (int i = 1; i <= count; ++i) {
        const double step = s * (1.4 * random.nextDouble() + 1.4);
        const double stepY = 0.8 * step;
        double turn = (2 * random.nextDouble() - 1) * 1.75;
        const double prevX = pts[pts.size() - 2];
        const double prevY = pts.back();
        double px = prevX;
        double py = prevY;
        // Tries alternate sides and widen. A first turn of 1.0 is followed by -1.0, -1.6, 1.6, 2.2
        // and -2.2 until one fits.
        for (int j = 0; j < 6; ++j) {
            px = prevX + step * std::cos(heading + turn);
            py = prevY + stepY * std::sin(heading + turn);
            if (acceptable(px, py))
                break;
            if (j % 2 == 0)
                turn = -turn;
            else
                turn += turn < 0 ? -0.6 : 0.6;
        }
        heading += turn;
        // When no try fitted, the last one is pulled inside the margins, which can make the leg
        // shorter than its drawn step.
        pts.push_back(clampTo(px, loX, hiX));
        pts.push_back(clampTo(py, loY, hiY));
    }

    std::vector<double> cum(static_cast<std::size_t>(count + 1), 0.0);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Entry k is the path length from the start to point k, so the last entry is the whole
        // run.
        cum[k] = cum[k - 1] + std::hypot(pts[2 * k] - pts[2 * k - 2], pts[2 * k + 1] - pts[2 * k - 1]);
    }
    const double total = cum.back();
    // Clamped legs can add up to very little; a run under two pet sizes is dropped.
    if (!(total >= 2 * s))
        return std::nullopt;

    // The run itself takes 1.8 to 4.2 seconds. For size 100 and a path of 1400 that is 2 + 0.4 =
    // 2.4, with the flop 3.8, so te is about 0.63.
    const double duration = clampTo(total / (7 * s) + 0.4, 1.8, 4.2) + 1.4;
    // The last 1.4 seconds are the flop.
    const double te = 1 - 1.4 / duration;

    std::vector<double> leans(static_cast<std::size_t>(count + 1), 0.0);
    // The first and last points have no turn and keep a lean of 0; stopping before count also
    // keeps the look-ahead inside pts.
    for (int i = 1; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double in = std::atan2(pts[2 * k + 1] - pts[2 * k - 1], pts[2 * k] - pts[2 * k - 2]);
        const double out = std::atan2(pts[2 * k + 3] - pts[2 * k + 1], pts[2 * k + 2] - pts[2 * k]);
        // The sine makes a jump of a full circle between the two atan2 results harmless. A turn of
        // 30 degrees leans 15, and from about 37 degrees the cap of 18 holds.
        leans[k] = clampTo(30 * std::sin(out - in), -18.0, 18.0);
    }

    // Read the end before pts is moved into the shape below.
    const double endX = pts[pts.size() - 2];
    const double endY = pts.back();
    Shape shape;
    shape.n = count;
    shape.pts = std::move(pts);
    shape.cum = std::move(cum);
    shape.leans = std::move(leans);
    shape.puffs = { floorPuff(0.4 * te, 0.18), floorPuff(0.7 * te, 0.18), floorPuff(te + 0.02, 0.24) };
    shape.cues = { { 0, EyeGesture::sparkleExcited }, { te + 0.25 * (1 - te), EyeGesture::yawn } };
    return make(Move::zoomies, room, area, endX, endY, duration, std::move(shape));
}

}

double Moves::bounceLanding(int k)
{
    double part = 0;
    double whole = 0;
    for (int i = 0; i < 4; ++i) {
        // The time for a bounce grows with the square root of its height, and each height is 0.55
        // of the one before. The four parts 1, 0.74, 0.55 and 0.41 add up to 2.70, so k = 1 lands
        // at about 0.31 and k = 2 at 0.54 of the plan.
        const double d = std::sqrt(std::pow(0.55, i));
        whole += d;
        if (i < k)
            part += d;
    }
    return 0.84 * part / whole;
}

std::optional<MovePlan> Moves::plan(Move move, const MoveArea& area, RandomSource& random, double petX, double petY, double size)
{
    // A bound that is not finite would spread through every clamp and distance, so the plan is
    // refused instead.
    for (const double bound : area) {
        if (!std::isfinite(bound))
            return std::nullopt;
    }
    if (!std::isfinite(size) || size <= 0)
        return std::nullopt;

    Room room;
    room.l = area[0];
    room.t = area[1];
    // An inverted area shrinks to zero extent, which gives the clamps ordered bounds and leaves
    // most travelling moves without room.
    room.R = std::max(area[2], area[0]);
    room.B = std::max(area[3], area[1]);
    room.width = room.R - room.l;
    room.height = room.B - room.t;
    room.s = size;
    // A position that is no number falls back to the left or top bound, and one outside the area
    // is brought in before distances are measured.
    room.x = room.cx(finiteOr(petX, room.l));
    room.y = room.cy(finiteOr(petY, room.t));
    room.roomRight = room.R - room.x;
    room.roomLeft = room.x - room.l;
    room.W = std::max(room.roomRight, room.roomLeft);
    room.U = room.roomRight >= room.roomLeft ? 1 : -1;
    // Opposite to U in every case, ties included: with equal room U is 1 and X is -1.
    room.X = room.roomRight < room.roomLeft ? 1 : -1;
    room.edgeX = room.X > 0 ? room.R : room.l;

    const double s = size;
    const double x = room.x;
    const double y = room.y;
    const double W = room.W;
    const double U = room.U;
    const double X = room.X;
    const double l = room.l;
    const double t = room.t;
    const double R = room.R;
    const double B = room.B;
    const double width = room.width;
    const double height = room.height;
    const auto rnd = [&random] { return random.nextDouble(); };
    const auto plan = [&](double endX, double endY, double duration, Shape shape) {
        return std::optional<MovePlan>(make(move, room, area, endX, endY, duration, std::move(shape)));
    };

    switch (move) {
    case Move::scurry: {
        // The shortest of three limits wins. For size 100, W 500, width 800 and a draw of 0.5 they
        // are 500, 480 and 325, so the pet goes 325 points in 1.2 seconds.
        const double dist = std::min({ W, 0.6 * width, s * (2.5 + 1.5 * rnd()) });
        if (dist < 1.2 * s)
            return std::nullopt;
        const double endY = room.cy(y + (rnd() - 0.5) * 0.6 * s);
        return plan(x + U * dist, endY, dist / (5 * s) + 0.55, { .a = 0.22 * s, .n = 5 });
    }
    case Move::twirl:
        // Capped by the space above the pet, which is 0 at the top bound.
        return plan(x, y, 1.4, { .a = std::min(0.35 * s, y - t), .n = 1, .cues = { { 0.9, EyeGesture::happy } } });
    case Move::figureEight: {
        const double ra = std::min(1.7 * s, width / 2);
        if (ra < 0.6 * s)
            return std::nullopt;
        const double rb = std::min(1.1 * s, height);
        if (rb < 0.3 * s)
            return std::nullopt;
        // With ra at most half the width and rb at most the height, both clamps have ordered
        // ranges. A pet at the left bound gets mx = l + ra.
        return plan(x, y, 3.4,
            { .a = ra, .b = rb, .mx = clampTo(x, l + ra, R - ra), .my = clampTo(y, t + rb / 2, B - rb / 2) });
    }
    case Move::chaseTail: {
        const double ra = std::min(s, width / 2);
        if (ra < 0.3 * s)
            return std::nullopt;
        // Here rb is at most half the height, because the clamp of my below keeps a full rb free
        // on both sides.
        const double rb = std::min(0.5 * ra, 0.5 * height);
        return plan(x, y, 2.6,
            { .a = ra, .b = rb, .n = 2, .mx = clampTo(x + U * ra, l + ra, R - ra), .my = clampTo(y, t + rb, B - rb),
                .cues = { { 0.82, EyeGesture::confused } } });
    }
    case Move::skip: {
        // The room caps the drawn count: W 500 at size 100 fits 5 hops of 90 points, so a drawn 6
        // becomes 5, covering 450 points in 1.8 seconds.
        const int hops = std::min(floorCount(W / (0.9 * s)), floorCount(3 * rnd()) + 4);
        if (hops < 2)
            return std::nullopt;
        return plan(x + U * 0.9 * s * hops, y, 0.36 * hops, { .a = 0.38 * s, .b = 0.2 * s, .n = hops });
    }
    case Move::tiptoe: {
        const double dist = std::min(W, s * (rnd() + 2));
        if (dist < s)
            return std::nullopt;
        const double duration = 4 + rnd();
        return plan(x + U * dist, y, duration, { .n = 4 + floorCount(2 * rnd()) });
    }
    case Move::dash: {
        // Aims for 55 percent of the width or four pet sizes, whichever is more, but W has the
        // last word.
        const double dist = std::min(W, std::max(0.55 * width, 4 * s));
        if (dist < 2 * s)
            return std::nullopt;
        return plan(x + U * dist, y, dist / (10 * s) + 0.8,
            { .puffs = { floorPuff(0.72, 0.28), floorPuff(0.8, 0.22), floorPuff(0.9, 0.15) } });
    }
    case Move::bounceDown: {
        const double dist = std::min(W, 3.5 * s);
        if (dist < s)
            return std::nullopt;
        const double h = std::min(1.1 * s, y - t);
        if (h < 0.3 * s)
            return std::nullopt;
        // Ends on the bottom bound wherever the pet started, so the duration grows with the drop.
        // The count of 4 matches the four bounces that bounceLanding() adds up.
        return plan(x + U * dist, B, (B - y) / (12 * s) + 2.2,
            { .a = h, .n = 4, .puffs = { floorPuff(Moves::bounceLanding(1), 0.28), floorPuff(Moves::bounceLanding(2), 0.16) } });
    }
    case Move::wallClimb: {
        // The climb is at most 40 percent of the height or four sizes and stops at the top bound;
        // less than 1.2 sizes is refused.
        const double top = std::max(t, y - std::min(0.4 * height, 4 * s));
        if (y - top < 1.2 * s)
            return std::nullopt;
        // The end lies 0.4 of a size away from the nearer wall, not at the starting x.
        return plan(room.edgeX - X * 0.4 * s, y, 5.5,
            { .d = X, .n = 4, .mx = room.edgeX, .my = top,
                .puffs = { { 0.8, -X, 0, 0.2 }, floorPuff(0.92, 0.26) },
                .cues = { { 0.62, EyeGesture::curious } } });
    }
    case Move::balloon: {
        const double top = std::max(t, y - std::min(0.5 * height, 4 * s));
        if (y - top < 1.2 * s)
            return std::nullopt;
        const double drift = std::min(W, 0.8 * s);
        const double narrow = std::min(room.roomRight, room.roomLeft);
        // The sway is limited by the narrower side and by what is left of W after the drift, so it
        // fits at both the start and the end.
        return plan(x + U * drift, y, 6.5,
            { .a = std::max(0.0, std::min({ 0.6 * s, narrow, W - drift })), .b = std::min(0.2 * s, narrow), .my = top,
                .cues = { { 0.42, EyeGesture::content } } });
    }
    case Move::roll: {
        const double dist = std::min(W, s * (rnd() + 2.5));
        if (dist < 1.2 * s)
            return std::nullopt;
        // One turn covers the circumference of a wheel with radius 0.42 of the size. At size 100
        // and distance 300 that is 300 / 264, rounded to 1 turn and 1.8 seconds.
        const int turns = std::max(1, roundCount(dist / (0.42 * s * 2 * pi)));
        return plan(x + U * dist, y, 0.3 * turns + 1.5, { .n = turns, .puffs = { floorPuff(0.86, 0.2) } });
    }
    case Move::cartwheel: {
        const double dist = std::min(W, s * (rnd() + 2));
        if (dist < s)
            return std::nullopt;
        return plan(x + U * dist, y, 1.5,
            { .a = std::min(0.9 * s, y - t), .puffs = { floorPuff(0.78, 0.3) }, .cues = { { 0.84, EyeGesture::happy } } });
    }
    case Move::ledgePeek:
        if (y - t < 1.5 * s)
            return std::nullopt;
        return plan(x, y, 5.2,
            { .mx = clampTo(x + U * 0.3 * s, l, R), .my = t, .puffs = { floorPuff(0.9, 0.3) },
                .cues = { { 0.45, EyeGesture::curious } } });
    case Move::edgeSlide: {
        // Takes the pet's own height or a higher point, so that the way down spans at least 55
        // percent of the room's height.
        const double hy = std::max(t, std::min(y, B - 0.55 * height));
        if (B - hy < 2 * s)
            return std::nullopt;
        return plan(room.edgeX - X * 0.5 * s, B, (B - hy) / (8 * s) + 3.2,
            { .d = X, .a = std::min(0.5 * s, hy - t), .mx = room.edgeX, .my = hy,
                .puffs = { { 0.3, -X, 0, 0.22 }, floorPuff(0.85, 0.28) } });
    }
    case Move::lookBack: {
        // Half of W at most, because the plan travels two halves.
        const double half = std::min(W / 2, s * (0.7 * rnd() + 1.5));
        if (half < 0.6 * s)
            return std::nullopt;
        const int steps = std::max(2, roundCount(half / (0.45 * s)));
        return plan(x + U * 2 * half, y, 5.5, { .a = half, .n = steps });
    }
    case Move::stalk: {
        const double dist = std::min(W, s * (1.5 * rnd() + 3));
        if (dist < 1.5 * s)
            return std::nullopt;
        return plan(x + U * dist, y, 3.6, { .a = std::min(0.35 * s, y - t), .puffs = { floorPuff(0.86, 0.3) } });
    }
    case Move::inchworm: {
        // As in skip, the strides that fit cap the drawn 4 or 5, and fewer than two is no plan.
        const int strides = std::min(floorCount(W / (0.55 * s)), floorCount(2 * rnd()) + 4);
        if (strides < 2)
            return std::nullopt;
        return plan(x + U * 0.55 * s * strides, y, 0.75 * strides, { .a = 0.55 * s, .n = strides });
    }
    case Move::zoomies:
        return planZoomies(room, area, random);
    case Move::wobble: {
        const double dist = std::min(W, s * (rnd() + 2));
        if (dist < s)
            return std::nullopt;
        // A distance of 250 at size 100 gives 5.56, rounded to 6 sways and 1.8 seconds; short
        // trips still get 4.
        const int sways = std::max(4, roundCount(dist / (0.45 * s)));
        return plan(x + U * dist, y, 0.3 * sways, { .n = sways });
    }
    case Move::scoot: {
        // Takes up to four strides without a draw, so the same position and room give the same
        // plan.
        const int strides = std::min(floorCount(W / (0.45 * s)), 4);
        if (strides < 2)
            return std::nullopt;
        return plan(x + U * 0.45 * s * strides, y, 0.62 * strides, { .a = 0.45 * s, .n = strides });
    }
    }
    // Reached only for a Move value that no case above handles.
    return std::nullopt;
}

}
