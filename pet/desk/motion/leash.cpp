/*
 * Holds the leash arithmetic and simulates the rope drawn along it. The Leash functions keep no
 * state and share one pattern: measure the distance from the peg, leave the point or velocity
 * alone while it is within the limit, and otherwise work along the unit vector from peg to pet.
 * Rope does keep state: each point's current and previous position, whose difference serves as its
 * velocity, plus unspent time and a sleep counter. Its step() lays the rope on first use, wakes it
 * when an end has moved, integrates, and then repeatedly restores segment lengths.
 */
#include "pet/desk/motion/leash.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pegInset = 14.0;
constexpr double springStiffness = 190.0;
// Damping ratio 0.35 of the spring: 2 x 0.35 x sqrt(190).
constexpr double springDamping = 9.648834126463154;
constexpr double warmUpMs = 480000.0;
constexpr double defaultReach = 0.55;

constexpr double ropeStep = 1.0 / 120.0;
constexpr int maxStepsPerCall = 8;
constexpr int constraintPasses = 14;
constexpr double ropeDrag = 0.985;
constexpr double floorGrip = 0.8;
constexpr double quietMotion = 0.04;
constexpr int quietCallsToSleep = 20;
// An end may drift this many points from where the rope last pinned it before a sleeping rope
// wakes.
constexpr double endSlack = 0.3;

bool known(std::string_view name)
{
    constexpr std::array<std::string_view, 8> names { "topLeft", "top", "topRight", "left", "right", "bottomLeft",
        "bottom", "bottomRight" };
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}

double leashHypot(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

QPointF Leash::anchor(std::string_view name, double w, double h)
{
    if (!known(name))
        name = "right";
    double x = w / 2;
    // The suffix test is case-sensitive, so "topLeft" matches it and plain "left" needs its own
    // comparison. "top" matches neither branch and stays centred.
    if (name.ends_with("Left") || name == "left")
        x = pegInset;
    else if (name.ends_with("Right") || name == "right")
        x = w - pegInset;
    double y = h / 2;
    if (name.starts_with("top"))
        y = pegInset;
    else if (name.starts_with("bottom"))
        y = h - pegInset;
    return { x, y };
}

double Leash::reach(double setting, double w, double h)
{
    // The default 0.55 on a 1440 x 900 screen gives 495 points.
    return clampTo(finiteOr(setting, defaultReach), 0.2, 1.2) * std::min(w, h);
}

double Leash::tension(double px, double py, double x, double y, double length)
{
    // The floor of one point keeps a zero length from dividing by zero.
    return leashHypot(x - px, y - py) / std::max(length, 1.0);
}

QPointF Leash::clamp(double px, double py, double x, double y, double radius)
{
    const double d = leashHypot(x - px, y - py);
    // Written as a negation so that a NaN distance also returns the point unchanged; the second
    // test avoids dividing by almost nothing at the peg.
    if (!(d > radius) || d < 0.001)
        return { x, y };
    return { px + (x - px) / d * radius, py + (y - py) / d * radius };
}

QPointF Leash::spot(double px, double py, double length, double r, double t)
{
    // The square root evens out the area: a quarter of the points must fall within half the
    // radius, so r = 0.25 gives 0.5.
    const double radius = 0.92 * length * std::sqrt(clampTo(finiteOr(r, 0.0), 0.0, 1.0));
    const double angle = 2 * std::numbers::pi * finiteOr(t, 0.0);
    return { px + std::cos(angle) * radius, py + std::sin(angle) * radius };
}

LeashMotion Leash::limit(double px, double py, double x, double y, double vx, double vy, double length)
{
    const double far = farLimit * length;
    const double d = leashHypot(x - px, y - py);
    if (!(d > far) || d < 0.001)
        return { x, y, vx, vy };
    const double nx = (x - px) / d;
    const double ny = (y - py) / d;
    LeashMotion out { px + nx * far, py + ny * far, vx, vy };
    const double outward = vx * nx + vy * ny;
    if (outward > 0) {
        // Taking away 1.3 times the outward part reverses it at 30 percent: 100 outward becomes 30
        // inward. Motion along the circle is untouched.
        out.vx = vx - nx * outward * 1.3;
        out.vy = vy - ny * outward * 1.3;
    }
    return out;
}

QPointF Leash::pull(double px, double py, double x, double y, double vx, double vy, double length, double dt)
{
    const double d = leashHypot(x - px, y - py);
    if (!(d > length) || d < 0.001)
        return { vx, vy };
    const double nx = (x - px) / d;
    const double ny = (y - py) / d;
    const double radial = vx * nx + vy * ny;
    // Negative values pull towards the peg. A pet at rest 10 points beyond the length gets -1900,
    // which adds 19 points per second inward over 0.01 s.
    const double a = -springStiffness * (d - length) - springDamping * radial;
    return { vx + nx * a * dt, vy + ny * a * dt };
}

QPointF Leash::rubber(double px, double py, double x, double y, double length)
{
    const double d = leashHypot(x - px, y - py);
    if (!(d > length) || d < 0.001)
        return { x, y };
    const double k = (farLimit - 1) * length;
    // The curve leaves the circle with slope 1, so the drag does not jump there. With length 100
    // and distance 130, k is 30 and the result about 119.
    const double softened = length + k * (1 - std::exp(-(d - length) / k));
    return { px + (x - px) / d * softened, py + (y - py) / d * softened };
}

double Leash::warmth(std::int64_t sinceMs, std::int64_t nowMs)
{
    // A start time below 1 counts as fully used to the leash.
    if (sinceMs < 1)
        return 1.0;
    const double u = clampTo((static_cast<double>(nowMs) - static_cast<double>(sinceMs)) / warmUpMs, 0.0, 1.0);
    // Eases in and out: a quarter of the time gives about 0.16, half gives 0.5.
    return u * u * (3 - 2 * u);
}

void Rope::reset(double x0, double y0, double x1, double y1)
{
    for (int i = 0; i < pointCount; ++i) {
        const double u = static_cast<double>(i) / segments;
        // Equal current and previous positions mean zero velocity.
        m_xs[i] = m_oldXs[i] = x0 + (x1 - x0) * u;
        m_ys[i] = m_oldYs[i] = y0 + (y1 - y0) * u;
    }
    m_laid = true;
    wakeUp();
}

void Rope::wakeUp()
{
    m_asleep = false;
    m_stillCalls = 0;
}

void Rope::kick(double amount, double dx, double dy)
{
    if (!finite({ amount, dx, dy }))
        return;
    for (int i = 1; i < segments; ++i) {
        const double w = std::sin(i * std::numbers::pi / segments);
        // Moving the previous position backwards adds forward velocity for the next step. The sine
        // weight is 1 at point 8 and fades towards the ends.
        m_oldXs[i] -= dx * amount * w;
        m_oldYs[i] -= dy * amount * w;
    }
    wakeUp();
}

void Rope::pinEnds(double pegX, double pegY, double petX, double petY)
{
    m_xs[0] = pegX;
    m_ys[0] = pegY;
    m_xs[segments] = petX;
    m_ys[segments] = petY;
}

void Rope::step(double dt, double pegX, double pegY, double petX, double petY, double length, double gravity,
    double left, double top, double right, double bottom)
{
    // A bad number would poison every point for good; such a frame is skipped instead.
    if (!finite({ dt, pegX, pegY, petX, petY, length, gravity, left, top, right, bottom }) || dt < 0)
        return;
    if (!m_laid)
        reset(pegX, pegY, petX, petY);
    // Must come before the sleep check, or a sleeping rope would not follow its ends.
    if (leashHypot(m_xs[0] - pegX, m_ys[0] - pegY) > endSlack
        || leashHypot(m_xs[segments] - petX, m_ys[segments] - petY) > endSlack)
        wakeUp();
    if (m_asleep)
        return;

    // Time shorter than a fixed step is carried to the next call; a 1/60 s frame runs two steps.
    m_pending += dt;
    double maxMove = 0.0;
    int steps = 0;
    const double rest = length / segments;
    const double fall = gravity * ropeStep * ropeStep;
    // std::clamp needs ordered bounds, so an inverted area collapses onto its left or top edge.
    const double maxX = std::max(left, right);
    const double maxY = std::max(top, bottom);
    while (m_pending >= ropeStep && steps < maxStepsPerCall) {
        m_pending -= ropeStep;
        for (int i = 1; i < segments; ++i) {
            const double x = m_xs[i];
            const double y = m_ys[i];
            m_xs[i] += (x - m_oldXs[i]) * ropeDrag;
            m_ys[i] += (y - m_oldYs[i]) * ropeDrag + fall;
            m_oldXs[i] = x;
            m_oldYs[i] = y;
        }
        for (int pass = 0; pass < constraintPasses; ++pass) {
            pinEnds(pegX, pegY, petX, petY);
            // Alternating the sweep direction keeps the corrections from favouring one end.
            const bool forward = pass % 2 == 0;
            for (int n = 0; n < segments; ++n) {
                const int s = forward ? n : segments - 1 - n;
                const double ex = m_xs[s + 1] - m_xs[s];
                const double ey = m_ys[s + 1] - m_ys[s];
                const double dist = std::max(leashHypot(ex, ey), 0.0001);
                // Positive when stretched, negative when squeezed. At distance 12 and rest 10 the
                // error is 2, so two free points move 1 each.
                const double f = (dist - rest) / dist;
                const double dx = ex * f;
                const double dy = ey * f;
                // The end points are pinned, so the neighbour of an end takes the whole
                // correction.
                if (s == 0) {
                    m_xs[1] -= dx;
                    m_ys[1] -= dy;
                } else if (s == segments - 1) {
                    m_xs[s] += dx;
                    m_ys[s] += dy;
                } else {
                    m_xs[s] += dx / 2;
                    m_ys[s] += dy / 2;
                    m_xs[s + 1] -= dx / 2;
                    m_ys[s + 1] -= dy / 2;
                }
            }
            for (int i = 1; i < segments; ++i) {
                m_xs[i] = std::clamp(m_xs[i], left, maxX);
                m_ys[i] = std::clamp(m_ys[i], top, maxY);
            }
        }
        pinEnds(pegX, pegY, petX, petY);
        for (int i = 1; i < segments; ++i) {
            if (m_ys[i] >= bottom - 0.01) {
                // On the floor a point keeps 80 percent of its sideways speed and loses its
                // vertical speed.
                m_oldXs[i] = m_xs[i] - (m_xs[i] - m_oldXs[i]) * floorGrip;
                m_oldYs[i] = m_ys[i];
            }
            maxMove = std::max(maxMove, std::abs(m_xs[i] - m_oldXs[i]) + std::abs(m_ys[i] - m_oldYs[i]));
        }
        ++steps;
    }
    // Without a step maxMove is still 0 and would wrongly count as a still call.
    if (steps == 0)
        return;
    // Only an unbroken run of quiet calls puts the rope to sleep; one livelier call starts the
    // count again.
    if (maxMove < quietMotion)
        ++m_stillCalls;
    else
        m_stillCalls = 0;
    if (m_stillCalls >= quietCallsToSleep)
        m_asleep = true;
}

}
