/*
 * Each part keeps a clock or a level between frames, advances it by `dt` and writes the result
 * into the frame's drive or pose, except `Shake`, which only answers yes or no. Breath and sway
 * are added onto what is already there, so they would pile up on channels not set anew each frame.
 * The `ahead` methods take out the term for the present clock and put in the later one, so they
 * must share their formulas with `step`.
 */
#include "pet/face/body_life.h"

#include "pet/core/eye_drive.h"
#include "pet/face/excitement.h"
#include "toolkit/numbers.h"
#include "toolkit/random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The fidget's rise over the first 30 % of its time and its slower fall after.
double fidgetShape(double p)
{
    if (p <= 0 || p >= 1)
        return 0;
    // Both branches give 1 at p = 0.3, so the rise meets the fall without a jump.
    if (p < 0.3)
        return smoothstep(p / 0.3);
    return 1 - smoothstep((p - 0.3) / 0.7);
}

// Splits an even draw from 0..1 into shares: 25 % for each single arm, 10 % for both, 25 % for the
// tail and the last 15 % for an ear.
FidgetKind fidgetKindOf(double u)
{
    if (u < 0.25)
        return FidgetKind::armLeft;
    if (u < 0.5)
        return FidgetKind::armRight;
    if (u < 0.6)
        return FidgetKind::bothArms;
    if (u < 0.85)
        return FidgetKind::tail;
    return FidgetKind::ear;
}

}

namespace {

// The breath's rise and fall at `clockS` seconds of its clock, -1..1.
double breathAt(double clockS)
{
    // 0.24 cycles a second, so one breath takes about 4.2 s.
    return std::sin(0.24 * twoPi * clockS);
}

// The breath on the lids at `clockS`.
double lidBreathLeft(double clockS)
{
    return 0.014 * std::sin(0.19 * twoPi * clockS);
}

double lidBreathRight(double clockS)
{
    // Another rate and a head start of 1.4 radians keep this lid from moving in step with the left
    // one.
    return 0.014 * std::sin(0.23 * twoPi * clockS + 1.4);
}

}

void Breath::step(double dt, EyeDrive& drive)
{
    m_clockS += dt;
    const double s = breathAt(m_clockS);
    drive.setSquash(drive.squash() * (1 + 0.012 * s));
    drive.setBodyOffset(drive.bodyOffset() + QPointF(0, 0.008 * s));
    drive.setLidLeft(drive.lidLeft() + lidBreathLeft(m_clockS));
    drive.setLidRight(drive.lidRight() + lidBreathRight(m_clockS));
    // The pulse fades from 1 to 0.01 in about 0.32 s and is then ignored.
    if (m_boop > 0.01) {
        drive.setLidLeft(drive.lidLeft() + 0.4 * m_boop);
        drive.setLidRight(drive.lidRight() + 0.4 * m_boop);
        drive.setSquash(drive.squash() * (1 - 0.04 * m_boop));
        m_boop *= std::exp(-dt / 0.07);
    }
    // Clamped last, because the breath and the pulse together can push a lid past either end.
    drive.setLidLeft(std::clamp(drive.lidLeft(), 0.0, 1.0));
    drive.setLidRight(std::clamp(drive.lidRight(), 0.0, 1.0));
}

void Breath::ahead(double laterS, Pose& pose) const
{
    const double later = m_clockS + laterS;
    const double s = breathAt(m_clockS);
    const double then = breathAt(later);
    const double lidLeft = pose[Channel::eyeCloseLeft];
    const double lidRight = pose[Channel::eyeCloseRight];
    // Divides out the present breath before multiplying in the later one; the divisor stays within
    // 0.988..1.012, so it never nears zero.
    pose.set(Channel::eyeSquash, pose[Channel::eyeSquash] / (1 + 0.012 * s) * (1 + 0.012 * then));
    pose.add(Channel::bodyOffsetY, 0.008 * (then - s));
    // A lid the step held at open or shut stays there.
    if (lidLeft > 0 && lidLeft < 1)
        pose.set(Channel::eyeCloseLeft, std::clamp(lidLeft + lidBreathLeft(later) - lidBreathLeft(m_clockS), 0.0, 1.0));
    if (lidRight > 0 && lidRight < 1)
        pose.set(Channel::eyeCloseRight, std::clamp(lidRight + lidBreathRight(later) - lidBreathRight(m_clockS), 0.0, 1.0));
}

void Fidget::sway(double clockS, double sign, Pose& pose) const
{
    const double x = m_excitement;
    const double t = clockS * twoPi;
    const double e = sign * m_strength;
    const double f = 0.07 * e * (1 + 0.4 * x);
    pose.add(Channel::armLeft, f * (0.6 * std::sin(0.13 * t + 0.3) + 0.4 * std::sin(0.29 * t + 1.9)));
    pose.add(Channel::armRight, f * (0.6 * std::sin(0.11 * t + 2.2) + 0.4 * std::sin(0.31 * t + 0.7)));
    pose.add(Channel::tail, 0.16 * e * (1 + 1.5 * x) * (0.6 * std::sin(0.17 * t + 1.1) + 0.4 * std::sin(0.07 * t)));
    pose.add(Channel::earLeft, 0.06 * e * (1 + x) * std::sin(0.19 * t + 0.5));
    pose.add(Channel::earRight, 0.06 * e * (1 + x) * std::sin(0.23 * t + 2.6));
}

void Fidget::ahead(double laterS, Pose& pose) const
{
    // Uses the strength and excitement stored by the last step, so this cancels exactly the sway
    // that step added.
    sway(m_clockS, -1, pose);
    sway(m_clockS + laterS * (1 + 1.5 * m_excitement), 1, pose);
}

void Fidget::step(double dt, double excitement, bool asleep, bool idle, Random& random, Pose& pose)
{
    m_excitement = excitement;
    // Excitement speeds up the clock itself, up to 2.5 times at 1, so a change of pace never makes
    // the sway jump. `ahead` has to use the same factor.
    m_clockS += dt * (1 + 1.5 * excitement);
    m_strength = (idle ? 1.0 : 0.4) * (asleep ? 0.35 : 1.0);
    sway(m_clockS, 1, pose);

    m_waitS -= dt;
    if (m_leftS <= 0 && m_waitS <= 0) {
        // Awake the wait is 2.5 to 7 s, asleep 7.5 to 21 s. It is drawn anew even when a gesture
        // plays, so a skipped fidget does not start the moment that gesture ends.
        m_waitS = (2.5 + 4.5 * random.nextDouble()) * (asleep ? 3.0 : 1.0);
        if (idle) {
            m_kind = fidgetKindOf(random.nextDouble());
            m_size = 0.6 + 0.4 * random.nextDouble();
            m_side = random.nextBool() ? 1.0 : -1.0;
            m_leftS = fidgetS;
        }
    }
    if (m_leftS <= 0)
        return;
    m_leftS = std::max(0.0, m_leftS - dt);
    play(asleep ? 0.35 : 1.0, pose);
}

void Fidget::play(double asleepDamp, Pose& pose) const
{
    // Time left runs down from 1.1 s, so the peak at p = 0.3 comes with 0.77 s left.
    const double s = fidgetShape(1 - m_leftS / fidgetS) * m_size * asleepDamp;
    switch (m_kind) {
    case FidgetKind::armLeft:
        pose.add(Channel::armLeft, 0.34 * s);
        return;
    case FidgetKind::armRight:
        pose.add(Channel::armRight, 0.34 * s);
        return;
    case FidgetKind::bothArms:
        pose.add(Channel::armLeft, 0.2 * s);
        pose.add(Channel::armRight, 0.2 * s);
        return;
    case FidgetKind::tail:
        pose.add(Channel::tail, 0.55 * s * m_side);
        return;
    case FidgetKind::ear:
        pose.add(m_side > 0 ? Channel::earLeft : Channel::earRight, -0.4 * s);
        return;
    }
}

std::optional<FidgetKind> Fidget::running() const
{
    return m_leftS > 0 ? std::optional(m_kind) : std::nullopt;
}

void Twirl::step(double target, double dt, EyeDrive& drive)
{
    double e = drive.excitement;
    // Excitement builds faster than it calms down. It is kept in the drive, which must therefore
    // carry it and the phase from frame to frame.
    const double tau = target > e ? 1.2 : 4.0;
    e += (target - e) * (1 - std::exp(-dt / tau));
    drive.excitement = e;
    drive.phase += e * dt;
    // Up to 0.4 `twirlTurn` still gives 0, so a reset here is not seen; past it, a begun turn is
    // finished even if the excitement drops.
    if (e < 0.5 && m_progress < 0.4) {
        m_progress = 0;
    } else {
        m_progress += dt / 4.5;
        // Keeps the remainder while still excited, so 1.02 goes on from 0.02 and no time is lost
        // between laps.
        if (m_progress >= 1)
            m_progress = e >= 0.5 ? m_progress - 1 : 0;
    }
    drive.twirl = Excitement::twirlTurn(m_progress);
}

void Headset::step(bool inCall, double dt, EyeDrive& drive)
{
    const double target = inCall ? 1.0 : 0.0;
    // The cap stops a long frame from overshooting: 0.5 s would give a share of 1.5.
    m_amount += (target - m_amount) * std::min(1.0, 3 * dt);
    if (m_amount > 0.01)
        drive.wear(FaceProp::headset, m_amount);
}

void Shake::add(double energy)
{
    // An infinity or NaN would never fade out of the sum, so it is kept out.
    if (std::isfinite(energy) && energy > 0)
        m_energy += energy;
}

bool Shake::step(double dt)
{
    m_energy *= std::exp(-dt / 0.35);
    // Energy still gathers and fades during the cooldown, so a shake that goes on can be noticed
    // on the frame after it ends.
    if (m_cooldownS > 0) {
        m_cooldownS = std::max(0.0, m_cooldownS - dt);
        return false;
    }
    if (m_energy < noticedAt)
        return false;
    m_energy = 0;
    m_cooldownS = cooldownS;
    return true;
}

}
