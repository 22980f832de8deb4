/*
 * Runs a thrown pet forward one substep at a time and keeps its velocity between calls. Each step
 * brakes first, then lets the leash spring act, moves the pet, applies the leash's hard stop and
 * handles the walls last, so a wall has the final say over the position. Control normally goes
 * from substeps(), which sizes the slices of a frame, to repeated step() calls that each take the
 * previous position.
 */
#include "pet/desk/motion/fling.h"

#include "pet/desk/motion/leash.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

Fling::Fling(DeskPoint velocity, double brake)
    // Brakes outside 0..1 would speed the pet up or turn the decay into NaN.
    : m_brake(std::isfinite(brake) ? clampTo(brake, 0.0, 1.0) : defaultBrake)
{
    setVelocity(velocity);
}

void Fling::setVelocity(DeskPoint velocity)
{
    m_velocity = { finiteOr(velocity.x, 0), finiteOr(velocity.y, 0) };
}

int Fling::substeps(double size, double dtSec) const
{
    // A 100-point pet at 3000 points per second covers 48 points in 0.016 s; with a stride of 25
    // that makes 2 substeps.
    const double stride = std::max(size / 4, 4.0);
    const double wanted = std::ceil(std::hypot(m_velocity.x, m_velocity.y) * dtSec / stride);
    return static_cast<int>(clampTo(finiteOr(wanted, mostSubsteps), 1.0, static_cast<double>(mostSubsteps)));
}

Fling::Step Fling::step(DeskPoint at, const FlingRoom& room, double h)
{
    double vx = m_velocity.x;
    double vy = m_velocity.y;
    // Raising the brake to the power h makes the decay independent of the slicing: two half-second
    // steps at .28 keep .529 each, .28 together.
    const double k = std::pow(m_brake, h);
    vx *= k;
    vy *= k;
    // The leash measures from the pet's centre while `at` is its top-left, hence the half size
    // added and removed around each leash call.
    const double s = room.size / 2;
    const std::optional<FlingLeash>& leash = room.leash;
    if (leash) {
        const QPointF v = Leash::pull(leash->peg.x, leash->peg.y, at.x + s, at.y + s, vx, vy, leash->length, h);
        vx = v.x();
        vy = v.y();
    }
    double nx = at.x + vx * h;
    double ny = at.y + vy * h;
    if (leash) {
        const LeashMotion limited = Leash::limit(leash->peg.x, leash->peg.y, nx + s, ny + s, vx, vy, leash->length);
        nx = limited.x - s;
        ny = limited.y - s;
        vx = limited.vx;
        vy = limited.vy;
    }

    const RoamBox& w = room.walls;
    const double sx = std::abs(vx);
    const double sy = std::abs(vy);
    Step out;
    out.at = { nx, ny };
    // The velocity test keeps a pet that is outside but already heading back from being bounced
    // outwards again.
    if (nx < w.l && vx < 0) {
        vx = -bounceKeep * vx;
        out.at.x = w.l;
        out.hitX = RoamHit { 1, 0, sx };
    } else if (nx > w.r && vx > 0) {
        vx = -bounceKeep * vx;
        out.at.x = w.r;
        out.hitX = RoamHit { -1, 0, sx };
    }
    if (ny < w.t && vy < 0) {
        vy = -bounceKeep * vy;
        out.at.y = w.t;
        out.hitY = RoamHit { 0, 1, sy };
    } else if (ny > w.b && vy > 0) {
        vy = -bounceKeep * vy;
        out.at.y = w.b;
        out.hitY = RoamHit { 0, -1, sy };
    }

    out.rests = std::hypot(vx, vy) < restSpeed;
    // A slow pet on a taut leash keeps its velocity, so the spring can still reel it in.
    if (out.rests && leash)
        out.rests = Leash::tension(leash->peg.x, leash->peg.y, out.at.x + s, out.at.y + s, leash->length)
            <= Leash::tautAbove;
    m_velocity = out.rests ? DeskPoint {} : DeskPoint { vx, vy };
    return out;
}

}
