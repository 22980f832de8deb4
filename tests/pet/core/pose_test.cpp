#include "pet/core/pose.h"

#include "pet/core/mouth_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pemmo {
namespace {

constexpr auto smile = static_cast<std::int32_t>(MouthShape::smile);
constexpr auto frown = static_cast<std::int32_t>(MouthShape::frown);

TEST(PoseTest, FreshPoseRests)
{
    Pose pose;
    for (const Channel channel : allChannels) {
        EXPECT_EQ(pose[channel], kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0) << indexOf(channel);
        EXPECT_EQ(pose.motif(channel), -1) << indexOf(channel);
    }
    EXPECT_EQ(pose[Channel::faceScale], 1.0);
    EXPECT_EQ(pose[Channel::eyeCloseLeft], 0.0);
    EXPECT_EQ(pose.wardrobe().count(), 0);

    // clear brings a worn, moved pose back to the same state.
    pose.set(Channel::faceScale, 2);
    pose.show(Channel::mouthShape, smile, 0.7);
    pose.wardrobe().add(3, 1);
    pose.clear();
    EXPECT_EQ(pose[Channel::faceScale], 1.0);
    EXPECT_EQ(pose[Channel::mouthShape], 0.0);
    EXPECT_EQ(pose.motif(Channel::mouthShape), -1);
    EXPECT_EQ(pose.wardrobe().count(), 0);
}

TEST(PoseTest, Setters)
{
    enum class Op { set, add, atLeast, atMost, lower, merge };
    struct Case {
        Op op;
        double start, amount, result;
    };
    const Case cases[] = {
        { Op::set, 0.8, 0.3, 0.3 },
        { Op::add, 0.8, 0.3, 1.1 },
        { Op::atLeast, 0.8, 0.3, 0.8 },
        { Op::atLeast, 0.2, 0.3, 0.3 },
        { Op::atMost, 0.8, 0.3, 0.3 },
        { Op::atMost, 0.2, 0.3, 0.2 },
        { Op::lower, 0.5, 0.9, 0.0 },
        { Op::lower, 0.5, 0.2, 0.3 },
        { Op::merge, 0.8, 0.3, 0.8 },
        { Op::merge, 0.2, 0.3, 0.3 },
        { Op::merge, 0.8, -0.3, 0.5 },
    };
    for (const Case& c : cases) {
        Pose pose;
        pose.set(Channel::eyeCloseLeft, c.start);
        switch (c.op) {
        case Op::set:
            pose.set(Channel::eyeCloseLeft, c.amount);
            break;
        case Op::add:
            pose.add(Channel::eyeCloseLeft, c.amount);
            break;
        case Op::atLeast:
            pose.atLeast(Channel::eyeCloseLeft, c.amount);
            break;
        case Op::atMost:
            pose.atMost(Channel::eyeCloseLeft, c.amount);
            break;
        case Op::lower:
            pose.lower(Channel::eyeCloseLeft, c.amount);
            break;
        case Op::merge:
            pose.merge(Channel::eyeCloseLeft, c.amount);
            break;
        }
        EXPECT_DOUBLE_EQ(pose[Channel::eyeCloseLeft], c.result) << static_cast<int>(c.op) << " " << c.start << " " << c.amount;
        EXPECT_EQ(pose[Channel::eyeCloseRight], 0.0);
    }
}

TEST(PoseTest, WardrobeHoldsFour)
{
    Pose pose;
    Wardrobe& w = pose.wardrobe();
    EXPECT_TRUE(w.add(1, 0.5));
    EXPECT_TRUE(w.add(5, 1.0));
    EXPECT_TRUE(w.add(5, 0.25)); // the same prop twice
    EXPECT_TRUE(w.add(9, 0.75));
    EXPECT_FALSE(w.add(13, 1.0));
    EXPECT_EQ(w.count(), 4);
    EXPECT_EQ(w.props(), (std::array<std::int32_t, 4> { 1, 5, 5, 9 }));
    EXPECT_EQ(w.amounts(), (std::array<double, 4> { 0.5, 1.0, 0.25, 0.75 }));

    Pose copy;
    copy.wardrobe().add(2, 1);
    copy.copyFrom(pose);
    EXPECT_EQ(copy.wardrobe().count(), 4);
    EXPECT_EQ(copy.wardrobe().props(), w.props());

    w.clear();
    EXPECT_EQ(w.count(), 0);
    EXPECT_TRUE(w.add(13, 1.0));
    EXPECT_EQ(w.props()[0], 13);
}

TEST(PoseTest, CopyFromTakesEverything)
{
    Pose a;
    a.set(Channel::gazeX, -0.4);
    a.show(Channel::emote, 3, 0.6);
    a.wardrobe().add(7, 0.5);
    Pose b;
    b.set(Channel::tail, 1);
    b.copyFrom(a);
    EXPECT_EQ(b.values(), a.values());
    EXPECT_EQ(b.motifs(), a.motifs());
    EXPECT_EQ(b.wardrobe().count(), 1);
    EXPECT_EQ(b.wardrobe().props()[0], 7);
    EXPECT_EQ(b.wardrobe().amounts()[0], 0.5);
}

TEST(PoseTest, MotifSumWrapsAndSeesEveryMotif)
{
    Pose pose;
    // h = h * 31 - 1 forty-five times from 0, modulo 2^64.
    EXPECT_EQ(pose.motifSum(), 0x7c22ac7f136af2bfULL);
    const std::uint64_t base = pose.motifSum();
    for (const Channel channel : allChannels) {
        Pose changed;
        changed.setMotif(channel, 0);
        EXPECT_NE(changed.motifSum(), base) << indexOf(channel);
    }
    // Motifs that differ only in the value do not change the fingerprint.
    Pose valued;
    valued.set(Channel::mouthShape, 0.9);
    EXPECT_EQ(valued.motifSum(), base);
}

TEST(PoseTest, ReadIntoCopiesWhatFits)
{
    Pose pose;
    pose.set(Channel::eyeCloseLeft, 0.25);
    pose.set(Channel::props, 0.5);
    std::vector<double> full(channelCount + 2, -7.0);
    pose.readInto(full);
    EXPECT_EQ(full[0], 0.25);
    EXPECT_EQ(full[indexOf(Channel::faceScale)], 1.0);
    EXPECT_EQ(full[channelCount - 1], 0.5);
    EXPECT_EQ(full[channelCount], -7.0);
    std::vector<double> shorter(3, -7.0);
    pose.readInto(shorter);
    EXPECT_EQ(shorter[0], 0.25);
}

// A face's frame: the live pose rebuilt with `value` on the channel, then eased.
void frame(PoseEase& ease, Pose& pose, Channel channel, double value, bool restart, double dt)
{
    pose.set(channel, value);
    ease.apply(pose, restart, dt);
}

TEST(PoseEaseTest, JumpsFadeOnlyWhenRestartedAndPrimed)
{
    struct Case {
        const char* name;
        double from, to;
        bool restart;
        double expected; // after a frame of .055 s: a started fade is a quarter through
    };
    // s(.75) = .84375: a fade a quarter through still shows 84 % of the old value.
    const double s75 = 0.84375;
    const Case cases[] = {
        { "jump of .04 snaps", 0.0, 0.04, true, 0.04 },
        { "jump of .0401 fades", 0.0, 0.0401, true, 0.0401 * (1 - s75) },
        { "large jump fades", 0.0, 1.0, true, 1.0 - s75 },
        { "falling jump fades", 1.0, 0.0, true, s75 },
        { "no restart: snaps", 0.0, 1.0, false, 1.0 },
    };
    for (const Case& c : cases) {
        PoseEase ease;
        Pose pose;
        frame(ease, pose, Channel::armLeft, c.from, true, 0.016);
        frame(ease, pose, Channel::armLeft, c.to, c.restart, 0.055);
        EXPECT_NEAR(pose[Channel::armLeft], c.expected, 1e-12) << c.name;
    }

    // The first frame never fades, whatever the jump from the zeroed state.
    PoseEase ease;
    Pose pose;
    frame(ease, pose, Channel::faceScale, 3.0, true, 0.016);
    EXPECT_EQ(pose[Channel::faceScale], 3.0);
}

TEST(PoseEaseTest, RunningFadeGoesOnAndEnds)
{
    PoseEase ease;
    Pose pose;
    frame(ease, pose, Channel::headTilt, 0.0, true, 0.016);
    frame(ease, pose, Channel::headTilt, 1.0, true, 0.055);
    // Later frames without restart keep fading toward the live value.
    frame(ease, pose, Channel::headTilt, 1.0, false, 0.055);
    EXPECT_NEAR(pose[Channel::headTilt], 0.5, 1e-9); // s(.5) = .5
    frame(ease, pose, Channel::headTilt, 1.0, false, 0.11);
    EXPECT_EQ(pose[Channel::headTilt], 1.0);

    // A frame of .22 s or more finishes a fade at once.
    frame(ease, pose, Channel::headTilt, 0.0, true, 0.3);
    EXPECT_EQ(pose[Channel::headTilt], 0.0);

    // A bad frame time counts as none: the fade holds where it started.
    frame(ease, pose, Channel::headTilt, 1.0, true, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(pose[Channel::headTilt], 0.0);
    frame(ease, pose, Channel::headTilt, 1.0, false, -1.0);
    EXPECT_EQ(pose[Channel::headTilt], 0.0);
    frame(ease, pose, Channel::headTilt, 1.0, false, 0.22);
    EXPECT_EQ(pose[Channel::headTilt], 1.0);
}

TEST(PoseEaseTest, TogglesAndWardrobePassThrough)
{
    PoseEase ease;
    Pose pose;
    ease.apply(pose, true, 0.016);
    pose.set(Channel::gazeCross, 1.0);
    pose.set(Channel::emoteSeed, 0.9);
    pose.set(Channel::props, 1.0);
    pose.wardrobe().add(4, 0.5);
    ease.apply(pose, true, 0.016);
    EXPECT_EQ(pose[Channel::gazeCross], 1.0);
    EXPECT_EQ(pose[Channel::emoteSeed], 0.9);
    EXPECT_EQ(pose[Channel::props], 1.0);
    EXPECT_EQ(pose.wardrobe().count(), 1);
    EXPECT_EQ(pose.wardrobe().amounts()[0], 0.5);
}

TEST(PoseEaseTest, SmileShrinksThenFrownGrows)
{
    struct Step {
        double dt;
        std::int32_t motif;
        double value;
    };
    // From a smile at .8 to a frown at .8, frames of .055 s: the fade is a quarter further
    // on each frame.
    const Step steps[] = {
        { 0.055, smile, 0.8 * 0.5 }, // left .75: s(.5) of the old smile
        { 0.055, frown, 0.0 }, // left .5: the frown starts from nothing
        { 0.055, frown, 0.8 * 0.5 }, // left .25: 1 - s(.5) of the frown
        { 0.055, frown, 0.8 },
    };
    PoseEase ease;
    Pose pose;
    pose.show(Channel::mouthShape, smile, 0.8);
    ease.apply(pose, true, 0.016);
    bool restart = true;
    for (const Step& step : steps) {
        pose.show(Channel::mouthShape, frown, 0.8);
        ease.apply(pose, restart, step.dt);
        restart = false;
        EXPECT_EQ(pose.motif(Channel::mouthShape), step.motif);
        EXPECT_NEAR(pose[Channel::mouthShape], step.value, 1e-9);
    }

    // An old motif at .04 or less is already gone: the new one fades in as a plain value.
    PoseEase faint;
    Pose face;
    face.show(Channel::mouthShape, smile, 0.04);
    faint.apply(face, true, 0.016);
    face.show(Channel::mouthShape, frown, 0.8);
    faint.apply(face, true, 0.055);
    EXPECT_EQ(face.motif(Channel::mouthShape), frown);
    EXPECT_NEAR(face[Channel::mouthShape], 0.8 + (0.04 - 0.8) * 0.84375, 1e-12);
}

}
}
