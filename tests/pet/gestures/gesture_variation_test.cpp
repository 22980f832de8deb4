/*
 * Checks the two ways a Variation reshapes a gesture. Its warp bends progress, a number from 0 to
 * 1, with a skew, a hold or a hesitation. Its perform takes a pose the gesture has already filled
 * in and changes it in place, adding a lean, a glance or an early return to rest. Each perform
 * call gets a new pose, because a second call would start from the first one's result.
 */
#include "pet/gestures/gesture_variation.h"

#include "pet/core/pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

TEST(Variation, WarpKeepsBothEndsAndStaysInRange)
{
    struct Case {
        const char* name;
        Variation variation;
    };
    // Standard C++ wants designated initialisers in declaration order, so moving a field inside
    // Variation can stop this table from compiling.
    const Case cases[] = {
        { "neutral", {} },
        { "late skew", { .skew = 0.18 } },
        { "early skew", { .skew = -0.18 } },
        { "deep wide hold", { .holdDepth = 1, .holdAt = 0.65, .holdWidth = 0.15 } },
        { "shallow narrow hold", { .skew = 0.1, .holdDepth = 0.75, .holdAt = 0.35, .holdWidth = 0.09 } },
        { "hesitation", { .hesitation = 0.09, .hesitateAt = 0.4 } },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.variation.warp(0), 0) << c.name;
        EXPECT_NEAR(c.variation.warp(1), 1, 1e-12) << c.name;
        for (int i = 0; i <= 100; ++i) {
            const double w = c.variation.warp(i / 100.0);
            EXPECT_GE(w, 0) << c.name;
            EXPECT_LE(w, 1) << c.name;
        }
    }
    EXPECT_DOUBLE_EQ(Variation {}.warp(0.37), 0.37);
    // Progress that is not a number counts as the start, and progress past the end is clamped, so
    // 3 gives 1.
    EXPECT_DOUBLE_EQ(Variation {}.warp(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_DOUBLE_EQ(Variation {}.warp(3), 1);
}

TEST(Variation, HoldSlowsTimeAroundItsPlace)
{
    const Variation hold { .holdDepth = 1, .holdAt = 0.5, .holdWidth = 0.12 };
    const double step = 0.01;
    const double atHold = hold.warp(0.5 + step) - hold.warp(0.5);
    // This step lies 0.3 from the hold's centre, well beyond its width of 0.12, so it shows the
    // normal pace. At full depth the pace at the centre must be under a tenth of that.
    const double before = hold.warp(0.2 + step) - hold.warp(0.2);
    EXPECT_LT(atHold, before * 0.1);
    // Monotonic: a hold never runs time backwards.
    for (int i = 0; i < 100; ++i)
        EXPECT_GE(hold.warp((i + 1) / 100.0), hold.warp(i / 100.0));

    const Variation hesitant { .hesitation = 0.08, .hesitateAt = 0.5 };
    EXPECT_NEAR(hesitant.warp(0.5), 0.42, 1e-12); // steps back by the full depth at its centre
    EXPECT_DOUBLE_EQ(hesitant.warp(0.3), 0.3); // and not at all outside its width
}

TEST(Variation, LeanTipsOneSideAgainstTheOther)
{
    // Lean scales each channel's distance from rest, by 1 + lean on the left and 1 - lean on the
    // right. With 0.1, a left width of 1.2 is 0.2 from its rest of 1 and becomes 1.22, the right
    // one 1.18. A left height of 0.8 moves the other way, to 0.78.
    Pose pose;
    pose.set(Channel::eyeWidthLeft, 1.2);
    pose.set(Channel::eyeWidthRight, 1.2);
    pose.set(Channel::eyeHeightLeft, 0.8);
    pose.set(Channel::armLeft, 0.5);
    pose.set(Channel::armRight, 0.5);
    pose.set(Channel::earRight, 0.4);
    Pose rest;
    (Variation { .lean = 0.1 }).perform(pose, rest, 0.5);
    EXPECT_DOUBLE_EQ(pose[Channel::eyeWidthLeft], 1.22);
    EXPECT_DOUBLE_EQ(pose[Channel::eyeWidthRight], 1.18);
    EXPECT_DOUBLE_EQ(pose[Channel::eyeHeightLeft], 0.78);
    EXPECT_DOUBLE_EQ(pose[Channel::eyeHeightRight], 1);
    EXPECT_DOUBLE_EQ(pose[Channel::armLeft], 0.55);
    EXPECT_DOUBLE_EQ(pose[Channel::armRight], 0.45);
    EXPECT_DOUBLE_EQ(pose[Channel::earRight], 0.36);
}

TEST(Variation, GlanceLooksAwayOnlyDuringTheHold)
{
    const Variation big { .holdDepth = 0.8, .holdAt = 0.5, .holdWidth = 0.1, .glanceX = -0.7, .glanceY = 0.1 };
    Pose rest;
    Pose pose;
    big.perform(pose, rest, 0.5);
    EXPECT_DOUBLE_EQ(pose[Channel::gazeX], -0.7);
    EXPECT_DOUBLE_EQ(pose[Channel::gazeY], 0.1);
    EXPECT_DOUBLE_EQ(pose[Channel::gazeWeight], 0.85);
    EXPECT_DOUBLE_EQ(pose[Channel::headTilt], -0.06);
    EXPECT_DOUBLE_EQ(pose[Channel::earLeft], 0.25);

    Pose outside;
    big.perform(outside, rest, 0.7);
    EXPECT_DOUBLE_EQ(outside[Channel::gazeX], 0);
    EXPECT_DOUBLE_EQ(outside[Channel::gazeWeight], 0);

    const Variation small { .holdDepth = 0.8, .holdAt = 0.5, .holdWidth = 0.1, .glanceX = 0.2 };
    Pose smallPose;
    small.perform(smallPose, rest, 0.5);
    EXPECT_DOUBLE_EQ(smallPose[Channel::gazeX], 0.2);
    EXPECT_DOUBLE_EQ(smallPose[Channel::headTilt], 0); // a small glance leaves the head alone

    // Without a hold depth there is no moment to glance in, so glanceX alone does nothing.
    const Variation noHold { .glanceX = 0.2 };
    Pose still;
    noHold.perform(still, rest, 0.5);
    EXPECT_DOUBLE_EQ(still[Channel::gazeX], 0);
}

TEST(Variation, EarlyReleaseReturnsToRestButLeavesSwitches)
{
    const Variation early { .release = 0.8 };
    Pose rest;
    rest.set(Channel::eyeCloseLeft, 0.2);
    // Mixes values that fade during the release (the eye, the mouth's amount, the prop amounts)
    // with ones that must survive it unchanged (gazeCross, emoteSeed and the mouth's motif
    // number).
    const auto gesturePose = [](Pose& pose) {
        pose.set(Channel::eyeCloseLeft, 0.9);
        pose.set(Channel::gazeCross, 1);
        pose.set(Channel::emoteSeed, 0.3);
        pose.show(Channel::mouthShape, 4, 0.7);
        pose.wardrobe().clear();
        pose.wardrobe().add(2, 0.8);
        pose.wardrobe().add(5, 0.5);
    };

    Pose before;
    gesturePose(before);
    early.perform(before, rest, 0.8);
    EXPECT_DOUBLE_EQ(before[Channel::eyeCloseLeft], 0.9);

    Pose half;
    gesturePose(half);
    early.perform(half, rest, 0.9); // halfway through the release: smoothstep .5 = .5
    // Midway between the gesture's 0.9 and the rest pose's 0.2: the fade goes to rest, not to
    // zero.
    EXPECT_DOUBLE_EQ(half[Channel::eyeCloseLeft], 0.55);
    EXPECT_DOUBLE_EQ(half[Channel::mouthShape], 0.35);
    EXPECT_EQ(half.motif(Channel::mouthShape), 4);
    EXPECT_DOUBLE_EQ(half[Channel::gazeCross], 1);
    EXPECT_DOUBLE_EQ(half[Channel::emoteSeed], 0.3);
    ASSERT_EQ(half.wardrobe().count(), 2);
    EXPECT_EQ(half.wardrobe().props()[1], 5);
    EXPECT_DOUBLE_EQ(half.wardrobe().amounts()[0], 0.4);
    EXPECT_DOUBLE_EQ(half.wardrobe().amounts()[1], 0.25);

    Pose end;
    gesturePose(end);
    early.perform(end, rest, 1);
    EXPECT_DOUBLE_EQ(end[Channel::eyeCloseLeft], 0.2);
    EXPECT_DOUBLE_EQ(end.wardrobe().amounts()[0], 0);
}

}
}
