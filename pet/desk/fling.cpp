/*
 * Moves a thrown pet until it settles. A fling drops whatever walk was under way and sets the
 * velocity; each frame is then cut into substeps that brake the pet, apply the leash, bounce it
 * off the walls around its centre and test for rest. Hits and rest are reported through callbacks
 * once the pet has been placed.
 */
#include "pet/desk/roam.h"

#include "pet/desk/leash.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Below this speed (points per second) a flung pet settles; the same speed
// parts a throw from a plain release.
constexpr double restSpeed = 1 / .065;
// The share of the speed into a wall that a bounce keeps.
constexpr double bounceKeep = .62;
constexpr double defaultBrake = .28;
constexpr int mostSubsteps = 64;
constexpr double adjoinGap = 2;
constexpr double restTension = 1.01;

bool spans(double lo, double length, double v)
{
    return lo <= v && v < lo + length;
}

}

void Roam::fling(double fvx, double fvy, double flingBrake)
{
    pendingTarget.reset();
    legs.clear();
    endMove();
    // Brakes outside 0..1 would speed the pet up or turn the decay into NaN.
    brake = std::isfinite(flingBrake) ? clampTo(flingBrake, 0.0, 1.0) : defaultBrake;
    motion = RoamMotion::fling;
    vx = finiteOr(fvx, 0);
    vy = finiteOr(fvy, 0);
    gather = 0;
    rise = 0;
    stepPhase = -1;
}

RoamBox Roam::walls() const
{
    const RoamBox b = bounds();
    if (areas.size() <= 1 || leashHolds())
        return b;
    const DeskPoint c = centre();
    std::optional<int> q = areaAt(c.x, c.y);
    // A centre in a gap between areas belongs to none, so the last known area stands in if its
    // index is still valid.
    if (!q && area && *area >= 0 && static_cast<std::size_t>(*area) < areas.size())
        q = area;
    if (!q)
        return b;
    const RoamBox own = areaBounds(*q);
    const DeskRect& a = areas[static_cast<std::size_t>(*q)];
    bool openLeft = false;
    bool openTop = false;
    bool openRight = false;
    bool openBottom = false;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (static_cast<int>(i) == *q)
            continue;
        const DeskRect& other = areas[i];
        // A side is open where another area adjoins it level with the pet's centre: with one area
        // spanning x 0 to 1920 and the next starting at 1920, the right wall moves out to the
        // overall bounds.
        openLeft = openLeft || (std::abs(other.x + other.w - a.x) < adjoinGap && spans(other.y, other.h, c.y));
        openTop = openTop || (std::abs(other.y + other.h - a.y) < adjoinGap && spans(other.x, other.w, c.x));
        openRight = openRight || (std::abs(other.x - (a.x + a.w)) < adjoinGap && spans(other.y, other.h, c.y));
        openBottom = openBottom || (std::abs(other.y - (a.y + a.h)) < adjoinGap && spans(other.x, other.w, c.x));
    }
    const double l = openLeft ? b.l : own.l;
    const double t = openTop ? b.t : own.t;
    const double r = openRight ? b.r : own.r;
    const double bottom = openBottom ? b.b : own.b;
    // Where the pet is larger than its area the far wall would fall before the near one; max keeps
    // the range from inverting.
    return { l, t, std::max(r, l), std::max(bottom, t) };
}

void Roam::stepFling(double dtSec)
{
    // A velocity the owner wrote while dragging may be no number; such a pet just settles.
    vx = finiteOr(vx, 0);
    vy = finiteOr(vy, 0);
    const double stride = std::max(size / 4, 4.0);
    // No substep should cover more than a quarter of the pet: at size 100, 3000 points a second
    // over 16 ms is 48 points, so two substeps. The cap of 64 bounds the work for extreme speeds.
    const double wanted = std::ceil(std::hypot(vx, vy) * dtSec / stride);
    const int n = static_cast<int>(clampTo(finiteOr(wanted, mostSubsteps), 1.0, static_cast<double>(mostSubsteps)));
    // The motion is tested each time because a substep can end the fling.
    for (int i = 0; i < n && motion == RoamMotion::fling; ++i)
        flingStep(dtSec / n);
}

void Roam::flingStep(double h)
{
    // The brake is the share of speed left after one second, so the decay does not depend on the
    // substep's length.
    const double k = std::pow(brake, h);
    vx *= k;
    vy *= k;
    const double s = size / 2;
    const bool held = leashHolds();
    if (held) {
        const QPointF v = Leash::pull(*pegX, *pegY, x + s, y + s, vx, vy, leashLength, h);
        vx = v.x();
        vy = v.y();
    }
    double nx = x + vx * h;
    double ny = y + vy * h;
    if (held) {
        const LeashMotion limited = Leash::limit(*pegX, *pegY, nx + s, ny + s, vx, vy, leashLength);
        nx = limited.x - s;
        ny = limited.y - s;
        vx = limited.vx;
        vy = limited.vy;
    }

    const RoamBox w = walls();
    const double sx = std::abs(vx);
    const double sy = std::abs(vy);
    std::optional<RoamHit> hitX;
    std::optional<RoamHit> hitY;
    double px = nx;
    // Only a pet moving into the wall bounces; one already beyond it but heading back is left to
    // return.
    if (nx < w.l && vx < 0) {
        vx = -bounceKeep * vx;
        px = w.l;
        hitX = RoamHit { 1, 0, sx };
    } else if (nx > w.r && vx > 0) {
        vx = -bounceKeep * vx;
        px = w.r;
        hitX = RoamHit { -1, 0, sx };
    }
    double py = ny;
    if (ny < w.t && vy < 0) {
        vy = -bounceKeep * vy;
        py = w.t;
        hitY = RoamHit { 0, 1, sy };
    } else if (ny > w.b && vy > 0) {
        vy = -bounceKeep * vy;
        py = w.b;
        hitY = RoamHit { 0, -1, sy };
    }

    // Tested after the bounce: 24 into a wall leaves 14.9, below the rest speed of about 15.4, so
    // the pet settles there.
    bool rests = std::hypot(vx, vy) < restSpeed;
    // A slow pet on a stretched leash is still being pulled back, so it may not rest yet.
    if (rests && held)
        rests = Leash::tension(*pegX, *pegY, px + s, py + s, leashLength) <= restTension;
    if (rests) {
        vx = 0;
        vy = 0;
    }
    place(px, py, 0);
    if (hitX && onHit)
        onHit(*hitX);
    if (hitY && onHit)
        onHit(*hitY);
    if (rests) {
        // Set before the callback, so that a new motion started from onRest is not overwritten.
        motion = RoamMotion::rest;
        brake = defaultBrake;
        if (onRest)
            onRest();
    }
}

}
