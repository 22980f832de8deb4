#include "pet/desk/motion/carry.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/motion/roam.h"
#include "pet/face/eyes_model.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

// Rate at which the felt velocity follows the window's, per second.
constexpr double smoothRate = 9.0;
// Points per second of speed change per face unit of lag, and the largest lag.
constexpr double lagSpeed = 1000.0;
constexpr double lagMax = 0.3;
// Sideways speed of full lean, and the full lean in radians.
constexpr double leanSpeed = 45000.0 / 13.0;
constexpr double leanMax = 0.22;
// Gait: leg swing amplitude, tail swing amplitude and the tail's phase lag.
constexpr double legSwing = 0.5;
constexpr double tailSwing = 0.18;
constexpr double tailLag = 1.57;
// Motion stretch: points per second per unit of stretch, and the largest.
constexpr double stretchSpeed = 2000.0;
constexpr double stretchMax = 0.34;
// Recoil: how hard it squashes, its oscillation and decay; the softest hit that counts.
constexpr double recoilDepth = 0.72;
constexpr double recoilTurns = 2.4;
constexpr double recoilDecay = 3.4;
constexpr double softSpeed = 1100.0 / 13.0;
constexpr double hardSpeedRange = 1000.0;
constexpr double softest = 0.02;
// Crouch widening, leash stretch and leash lean.
constexpr double gatherStretch = 0.26;
constexpr double leashStretch = 0.2;
constexpr double leashLean = 0.12;
// Arms follow a jump; legs move against them.
constexpr double armLift = 0.85;
constexpr double legTuck = -0.55;
// Float bob: amplitudes (face units) and rate (Hz).
constexpr double glideBob = 0.05;
constexpr double floatBob = 0.08;
constexpr double bobRate = 0.45;
// Leash tension of first and of full pull.
constexpr double slackTension = 0.985;
constexpr double tautRange = 0.315;

double envelope(double u)
{
    return std::sin(recoilTurns * pi * u) * std::exp(-recoilDecay * u);
}

double bobAmplitude(MotionStyle style)
{
    switch (style) {
    case MotionStyle::walk:
    case MotionStyle::hop:
        return 0.0;
    case MotionStyle::glide:
        return glideBob;
    case MotionStyle::floating:
        return floatBob;
    }
    return 0.0;
}

}

double Carry::envelopePeak()
{
    static const double peak = [] {
        double best = 0.0;
        for (int i = 0; i <= 1000; ++i)
            best = std::max(best, std::abs(envelope(i / 1000.0)));
        return best;
    }();
    return peak;
}

double Carry::strainMax()
{
    static const double most = std::abs(std::log(1.0 - recoilDepth * envelopePeak()));
    return most;
}

double Carry::pullFor(double tension)
{
    if (!std::isfinite(tension))
        return 0.0;
    return clampTo((tension - slackTension) / tautRange, 0.0, 1.0);
}

void Carry::setPull(double pull, double angle)
{
    m_pull = std::isfinite(pull) ? clampTo(pull, 0.0, 1.0) : 0.0;
    m_pullAngle = finiteOr(angle, 0.0);
}

double Carry::hit(double speed, double nx, double ny)
{
    if (!std::isfinite(speed) || !std::isfinite(nx) || !std::isfinite(ny))
        return 0.0;
    const double s = clampTo((speed - softSpeed) / hardSpeedRange, 0.0, 1.0);
    if (s <= softest)
        return 0.0;
    m_impact = s;
    m_impactAngle = std::atan2(ny, nx);
    m_impactAt = m_time;
    return s;
}

void Carry::apply(EyesModel& model, const CarryInput& motion, double dt)
{
    apply(model.drive(), styleSpec(model.config.style), motion, dt);
}

void Carry::apply(EyesModel& model, const Roam& roam, double dt)
{
    const RoamLook& look = roam.look();
    apply(model,
        CarryInput { .vx = roam.vx(), .vy = roam.vy(), .stepPhase = look.stepPhase, .gather = look.gather, .rise = look.rise },
        dt);
}

void Carry::apply(EyeDrive& drive, const EyeStyleSpec& spec, const CarryInput& motion, double dt)
{
    const double step = std::max(finiteOr(dt, 0.0), 0.0);
    const double roamVx = finiteOr(motion.vx, 0.0);
    const double roamVy = finiteOr(motion.vy, 0.0);
    const double phase = finiteOr(motion.stepPhase, -1.0);
    const double gather = finiteOr(motion.gather, 0.0);
    const double rise = finiteOr(motion.rise, 0.0);
    Pose& pose = drive.pose;

    m_time += step;

    const double k = clampTo(smoothRate * step, 0.0, 1.0);
    m_vx += (roamVx - m_vx) * k;
    m_vy += (roamVy - m_vy) * k;

    // The body trails a change of speed and catches up at the smoothing rate.
    pose.add(Channel::bodyOffsetX, clampTo(-(roamVx - m_vx) / lagSpeed, -lagMax, lagMax));
    pose.add(Channel::bodyOffsetY, clampTo(-(roamVy - m_vy) / lagSpeed, -lagMax, lagMax));

    pose.add(Channel::headTilt, clampTo(m_vx / leanSpeed, -leanMax, leanMax));

    const bool hasLegs = spec.legs != nullptr;
    if (phase >= 0.0 && hasLegs) {
        pose.set(Channel::legLeft, legSwing * std::sin(phase));
        pose.set(Channel::legRight, -legSwing * std::sin(phase));
        pose.add(Channel::tail, tailSwing * std::sin(phase - tailLag));
    }

    const double m = std::min(std::hypot(m_vx, m_vy) / stretchSpeed, stretchMax);
    double r = 1.0;
    double q = 0.0;
    if (m_impact > 0.01) {
        const double u = (m_time - m_impactAt) / recoilSeconds;
        if (u >= 1.0) {
            m_impact = 0.0;
        } else {
            const double e = envelope(u);
            r = 1.0 - std::min(std::abs(e), 1.0);
            q = -recoilDepth * m_impact * e;
        }
    }

    m_strain.add(m * r, std::atan2(m_vy, m_vx));
    m_strain.add(q, m_impactAngle);
    if (gather != 0.0)
        m_strain.add(gatherStretch * gather, 0.0);
    if (m_pull > 0.001) {
        m_strain.add(leashStretch * m_pull, m_pullAngle);
        pose.add(Channel::bodyOffsetX, std::cos(m_pullAngle) * leashLean * m_pull);
        pose.add(Channel::bodyOffsetY, std::sin(m_pullAngle) * leashLean * m_pull);
    }

    const double w = rise - gather;
    if (std::abs(w) > 0.001) {
        pose.add(Channel::armLeft, armLift * w);
        pose.add(Channel::armRight, armLift * w);
        if (hasLegs && phase < 0.0) {
            pose.add(Channel::legLeft, legTuck * w);
            pose.add(Channel::legRight, legTuck * w);
        }
    }

    m_strain.settle(step, strainMax());
    drive.setStretch(m_strain.stretch());
    drive.setStretchAngle(m_strain.axis());

    m_bobTime += step;
    const double bob = bobAmplitude(spec.motionStyle);
    if (bob > 0.0)
        pose.add(Channel::bodyOffsetY, bob * std::sin(2.0 * pi * bobRate * m_bobTime));
}

}
