/*
 * Checks how Carry turns a pet's movement into a pose: recoil from a hit, lean and stretch from
 * speed, swinging limbs, bobbing and the pull of a leash. A test sends one or more frames through
 * a helper that clears the pose and applies Carry, then reads the pose channels. Carry keeps
 * recoil, strain, felt velocity and time from frame to frame, so most cases start with a new one,
 * while tests of decay or replacement keep theirs.
 */
#include "pet/desk/motion/carry.h"

#include "pet/core/eye_drive.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Specs hold a pointer to this, so it has to outlive them, which it does at namespace scope.
constexpr LegSpec someLegs { .hipX = 0.3, .hipY = 0.8, .length = 0.4, .thickness = 0.1, .foot = 0.12 };

EyeStyleSpec specWith(MotionStyle motion, bool legs)
{
    EyeStyleSpec spec;
    spec.motionStyle = motion;
    spec.legs = legs ? &someLegs : nullptr;
    return spec;
}

// One frame on a freshly cleared pose, as the face hands it over after advancing.
void frame(Carry& carry, EyeDrive& drive, const EyeStyleSpec& spec, const CarryInput& motion, double dt)
{
    // Drops the values of the last frame, so what a test reads next comes from this one call.
    drive.pose.clear();
    carry.apply(drive, spec, motion, dt);
}

// Length of the strain from its two components, whatever direction it points in.
double strainSize(const Carry& carry)
{
    return std::hypot(carry.strain().a(), carry.strain().b());
}

TEST(Carry, TopLevelValues)
{
    EXPECT_NEAR(Carry::envelopePeak(), 0.5434, 1e-4);
    EXPECT_NEAR(Carry::strainMax(), 0.4964, 1e-4);
}

TEST(Carry, HitStrengthBySpeed)
{
    struct Case {
        double speed;
        double strength;
    };
    // Strength is the speed less 1100/13 (about 84.6), divided by 1000 and held to at most 1. So
    // 200 gives about .115, and full strength is reached near 1084.6. Speeds that are not finite
    // give 0, infinity included.
    const Case cases[] = {
        { 0.0, 0.0 },
        { 84.0, 0.0 },
        { 104.0, 0.0 }, // strength .019: too soft
        { 200.0, (200.0 - 1100.0 / 13.0) / 1000.0 },
        { 1000.0 + 1100.0 / 13.0, 1.0 },
        { 2000.0, 1.0 },
        { nan, 0.0 },
        { std::numeric_limits<double>::infinity(), 0.0 },
    };
    for (const Case& c : cases) {
        Carry carry;
        EXPECT_NEAR(carry.hit(c.speed, 1.0, 0.0), c.strength, 1e-12) << c.speed;
        EXPECT_NEAR(carry.impact(), c.strength, 1e-12) << c.speed;
    }
}

TEST(Carry, HitKeepsTheWallNormalAndReplacesARunningRecoil)
{
    Carry carry;
    EyeDrive drive;
    const EyeStyleSpec spec = specWith(MotionStyle::walk, false);
    EXPECT_EQ(carry.hit(2000.0, 0.0, -1.0), 1.0);
    EXPECT_NEAR(carry.impactAngle(), -pi / 2.0, 1e-12);
    // Moves Carry's time on to 0.1, so the second hit can be told from the first by when it
    // happened.
    frame(carry, drive, spec, {}, 0.1);
    // About .415, weaker than the running recoil of 1, and still it takes over with its own angle
    // and time.
    EXPECT_NEAR(carry.hit(500.0, -1.0, 0.0), (500.0 - 1100.0 / 13.0) / 1000.0, 1e-12);
    EXPECT_NEAR(carry.impactAngle(), pi, 1e-12);
    EXPECT_NEAR(carry.impactAt(), 0.1, 1e-12);
    // A soft hit leaves the running recoil alone.
    EXPECT_EQ(carry.hit(50.0, 0.0, 1.0), 0.0);
    EXPECT_NEAR(carry.impactAngle(), pi, 1e-12);
}

TEST(Carry, FullRecoilStaysWithinTheLargestStrainAndEnds)
{
    Carry carry;
    EyeDrive drive;
    const EyeStyleSpec spec = specWith(MotionStyle::walk, false);
    carry.hit(5000.0, 1.0, 0.0);
    double most = 0.0;
    for (int i = 0; i < 40; ++i) {
        frame(carry, drive, spec, {}, 1.0 / 60.0);
        most = std::max(most, strainSize(carry));
        EXPECT_LE(strainSize(carry), Carry::strainMax() + 1e-12);
        // Stretch is e to the strain, less 1, so the largest strain of about .496 allows a stretch
        // of about .64.
        EXPECT_LE(drive.pose[Channel::bodyStretch], std::exp(Carry::strainMax()) - 1.0 + 1e-12);
    }
    // Without this lower bound, a recoil that moved nothing would pass the limits above.
    EXPECT_GT(most, 0.3);
    // Forty frames of 1/60 s are about .67 s, by which time the recoil is over and its strength is
    // exactly 0.
    EXPECT_EQ(carry.impact(), 0.0);
}

TEST(Carry, StrainTakesTheFirstFrameAtOnceThenFollowsAtFortyPerSecond)
{
    Carry carry;
    EyeDrive drive;
    const EyeStyleSpec spec = specWith(MotionStyle::walk, false);
    // Strain is the logarithm of the stretch factor: a full gather stretches the body by .26, so
    // its strain is log(1.26).
    const double crouch = std::log(1.26);
    frame(carry, drive, spec, { .gather = 1.0 }, 0.01);
    EXPECT_NEAR(carry.strain().a(), crouch, 1e-12);
    EXPECT_NEAR(drive.pose[Channel::bodyStretch], 0.26, 1e-12);
    // With the gather gone the target is 0. A frame of .01 s covers 40 × .01 = 40 % of the way and
    // leaves .6 of the strain.
    frame(carry, drive, spec, {}, 0.01);
    EXPECT_NEAR(carry.strain().a(), crouch * 0.6, 1e-12);
    // Here 40 × .05 would be 200 % of the way. The step is capped at the whole distance, so the
    // strain lands on 0 instead of swinging past it.
    frame(carry, drive, spec, {}, 0.05);
    EXPECT_NEAR(carry.strain().a(), 0.0, 1e-12);
}

TEST(Carry, AtRestTouchesNothingButAZeroStrain)
{
    Carry carry;
    EyeDrive drive;
    for (const bool legs : { false, true }) {
        const EyeStyleSpec spec = specWith(MotionStyle::walk, legs);
        frame(carry, drive, spec, {}, 1.0 / 30.0);
        // Comparing with a fresh pose avoids assuming what the other channels hold at rest.
        Pose fresh;
        for (std::size_t i = 0; i < channelCount; ++i) {
            const auto channel = static_cast<Channel>(i);
            if (channel == Channel::bodyStretch || channel == Channel::bodyStretchAxis)
                EXPECT_EQ(drive.pose[channel], 0.0) << i;
            else
                EXPECT_EQ(drive.pose[channel], fresh[channel]) << i;
        }
    }
}

TEST(Carry, FloatingStylesBob)
{
    struct Case {
        MotionStyle motion;
        double amplitude;
    };
    // Twenty frames of .05 s follow the sine through one second, past its peak at about .56 s.
    // Walking and hopping styles must stay level.
    const Case cases[] = {
        { MotionStyle::walk, 0.0 },
        { MotionStyle::hop, 0.0 },
        { MotionStyle::glide, 0.05 },
        { MotionStyle::floating, 0.08 },
    };
    for (const Case& c : cases) {
        Carry carry;
        EyeDrive drive;
        const EyeStyleSpec spec = specWith(c.motion, false);
        double t = 0.0;
        for (int i = 0; i < 20; ++i) {
            frame(carry, drive, spec, {}, 0.05);
            t += 0.05;
            EXPECT_NEAR(drive.pose[Channel::bodyOffsetY], c.amplitude * std::sin(0.9 * pi * t), 1e-9) << i;
            EXPECT_EQ(drive.pose[Channel::bodyOffsetX], 0.0);
        }
    }
}

TEST(Carry, SteppingSwingsLegsOfLeggedStylesOnly)
{
    // Phase 0 counts as stepping too: the legs then stand at 0, not at the .275 to which a half
    // gather would tuck them.
    const double phases[] = { 0.0, 0.7, 2.0, 4.5 };
    for (const double p : phases) {
        for (const bool legs : { false, true }) {
            Carry carry;
            EyeDrive drive;
            // A gather while stepping still raises the arms but never tucks the swinging legs.
            frame(carry, drive, specWith(MotionStyle::walk, legs), { .stepPhase = p, .gather = 0.5 }, 0.02);
            EXPECT_NEAR(drive.pose[Channel::armLeft], -0.425, 1e-12);
            EXPECT_NEAR(drive.pose[Channel::armRight], -0.425, 1e-12);
            EXPECT_NEAR(drive.pose[Channel::legLeft], legs ? 0.5 * std::sin(p) : 0.0, 1e-12) << p;
            EXPECT_NEAR(drive.pose[Channel::legRight], legs ? -0.5 * std::sin(p) : 0.0, 1e-12) << p;
            // The tail follows the step about a quarter turn behind the legs.
            EXPECT_NEAR(drive.pose[Channel::tail], legs ? 0.18 * std::sin(p - 1.57) : 0.0, 1e-12) << p;
        }
    }
}

TEST(Carry, AJumpMovesArmsUpAndLegsAgainstThem)
{
    struct Case {
        double rise;
        double gather;
        double arms;
        double legs;
    };
    // Arms move by .85 and legs by -.55 times rise less gather: .5 - .2 = .3 gives .255 and -.165.
    // A rise of .0005 is too small to count and must leave the limbs at exactly 0.
    const Case cases[] = {
        { 1.0, 0.0, 0.85, -0.55 },
        { 0.0, 1.0, -0.85, 0.55 },
        { 0.5, 0.2, 0.255, -0.165 },
        { 0.0005, 0.0, 0.0, 0.0 },
    };
    for (const Case& c : cases) {
        Carry carry;
        EyeDrive drive;
        frame(carry, drive, specWith(MotionStyle::hop, true), { .gather = c.gather, .rise = c.rise }, 0.02);
        EXPECT_NEAR(drive.pose[Channel::armLeft], c.arms, 1e-12) << c.rise;
        EXPECT_NEAR(drive.pose[Channel::armRight], c.arms, 1e-12) << c.rise;
        EXPECT_NEAR(drive.pose[Channel::legLeft], c.legs, 1e-12) << c.rise;
        EXPECT_NEAR(drive.pose[Channel::legRight], c.legs, 1e-12) << c.rise;
    }
}

TEST(Carry, SteadyTravelLeansAndStretchesAlongTheMotion)
{
    struct Case {
        double vx;
        double vy;
        double lean;
        double stretch;
        double axis;
    };
    // Lean is vx × 13 / 45000, held to .22: 800 would give .231, and 300 gives about .087. Stretch
    // is speed / 2000, held to .34: 800 would give .4, and 400 gives .2.
    const Case cases[] = {
        { 800.0, 0.0, 0.22, 0.34, 0.0 },
        { -800.0, 0.0, -0.22, 0.34, 0.0 },
        { 300.0, 0.0, 300.0 * 13.0 / 45000.0, 0.15, 0.0 },
        { 0.0, 400.0, 0.0, 0.2, pi / 2.0 },
    };
    for (const Case& c : cases) {
        Carry carry;
        EyeDrive drive;
        const EyeStyleSpec spec = specWith(MotionStyle::walk, false);
        // Ten seconds of frames let the felt velocity catch up with the real one, so the lag has
        // gone and the body offset is back at 0.
        for (int i = 0; i < 600; ++i)
            frame(carry, drive, spec, { .vx = c.vx, .vy = c.vy }, 1.0 / 60.0);
        EXPECT_NEAR(drive.pose[Channel::headTilt], c.lean, 1e-9) << c.vx;
        EXPECT_NEAR(drive.pose[Channel::bodyStretch], c.stretch, 1e-9) << c.vx;
        // The sign is dropped because an axis at pi/2 and one at -pi/2 are the same line.
        EXPECT_NEAR(std::abs(drive.pose[Channel::bodyStretchAxis]), c.axis, 1e-9) << c.vx;
        EXPECT_NEAR(drive.pose[Channel::bodyOffsetX], 0.0, 1e-9) << c.vx;
    }
}

TEST(Carry, BodyLagsASuddenChangeOfSpeed)
{
    struct Case {
        double vx;
        double vy;
        double lagX;
        double lagY;
    };
    // One frame of 1/60 s: the felt velocity moves 15 % of the way.
    const Case cases[] = {
        { 300.0, 0.0, -0.255, 0.0 },
        { 0.0, -200.0, 0.0, 0.17 },
        { 2000.0, 0.0, -0.3, 0.0 },
        { -2000.0, 2000.0, 0.3, -0.3 },
    };
    for (const Case& c : cases) {
        Carry carry;
        EyeDrive drive;
        frame(carry, drive, specWith(MotionStyle::walk, false), { .vx = c.vx, .vy = c.vy }, 1.0 / 60.0);
        EXPECT_NEAR(drive.pose[Channel::bodyOffsetX], c.lagX, 1e-12) << c.vx;
        EXPECT_NEAR(drive.pose[Channel::bodyOffsetY], c.lagY, 1e-12) << c.vy;
    }
}

TEST(Carry, PullFromLeashTension)
{
    struct Case {
        double tension;
        double pull;
    };
    // Pull grows evenly from 0 at a tension of .985 to 1 at 1.3: 1.1425 is halfway and gives .5.
    // Lower or higher tensions stay at 0 or 1, and one that is not a number gives 0.
    const Case cases[] = {
        { 0.5, 0.0 }, { 0.985, 0.0 }, { 1.1425, 0.5 }, { 1.3, 1.0 }, { 4.0, 1.0 }, { nan, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Carry::pullFor(c.tension), c.pull, 1e-12) << c.tension;
}

TEST(Carry, ATautLeashLeansAndStretchesTowardThePeg)
{
    Carry carry;
    EyeDrive drive;
    carry.setPull(1.0, pi / 2.0);
    // One frame is enough to see the whole stretch, because a new Carry takes its first strain at
    // once.
    frame(carry, drive, specWith(MotionStyle::walk, false), {}, 0.02);
    EXPECT_NEAR(drive.pose[Channel::bodyOffsetX], 0.0, 1e-12);
    EXPECT_NEAR(drive.pose[Channel::bodyOffsetY], 0.12, 1e-12);
    EXPECT_NEAR(drive.pose[Channel::bodyStretch], 0.2, 1e-12);
    EXPECT_NEAR(std::abs(drive.pose[Channel::bodyStretchAxis]), pi / 2.0, 1e-9);

    carry.setPull(0.0, 0.0);
    // A frame of a full second is long enough for the strain to reach 0 in one step.
    frame(carry, drive, specWith(MotionStyle::walk, false), {}, 1.0);
    EXPECT_EQ(drive.pose[Channel::bodyOffsetY], 0.0);
    EXPECT_NEAR(drive.pose[Channel::bodyStretch], 0.0, 1e-12);
}

TEST(Carry, NonFiniteInputsLeaveThePoseFinite)
{
    Carry carry;
    EyeDrive drive;
    const EyeStyleSpec spec = specWith(MotionStyle::floating, true);
    carry.setPull(nan, nan);
    carry.hit(nan, 1.0, 0.0);
    const CarryInput bad { .vx = nan, .vy = std::numeric_limits<double>::infinity(), .stepPhase = nan, .gather = nan, .rise = nan };
    // The time step itself is bad in the first two rounds. The third pairs a normal step with bad
    // motion, so that the motion values are really worked through.
    for (const double dt : { nan, -1.0, 1.0 / 60.0 }) {
        frame(carry, drive, spec, bad, dt);
        for (std::size_t i = 0; i < channelCount; ++i)
            EXPECT_TRUE(std::isfinite(drive.pose.values()[i])) << i;
    }
    EXPECT_TRUE(std::isfinite(carry.vx()));
    EXPECT_TRUE(std::isfinite(carry.time()));
    // A good frame must still stretch the body, which it could not do if a bad value had stayed
    // behind in the felt velocity or the strain.
    frame(carry, drive, spec, { .vx = 800.0 }, 1.0 / 60.0);
    EXPECT_GT(drive.pose[Channel::bodyStretch], 0.0);
}

}
}
