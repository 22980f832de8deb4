/*
 * Checks how PoseFigures reads a pose: motif ids become typed figures, and paired channels become
 * one amount for each side. Each test fills a Pose first and builds the figures from it
 * afterwards. Ids outside a list must give the same answers as a cleared pose.
 */
#include "pet/rig/pose_figures.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(PoseFiguresTest, ClearedPoseShowsNoMotifs)
{
    Pose pose;
    const PoseFigures figures(pose);
    // Eye, iris and emote have a value that stands for no motif, while mouth and wish answer with
    // an empty optional.
    EXPECT_EQ(figures.eyeFigure(), EyeSwap::none);
    EXPECT_EQ(figures.irisFigure(), IrisShape::circle);
    EXPECT_EQ(figures.mouthFigure(), std::nullopt);
    EXPECT_EQ(figures.emoteFigure(), Emote::none);
    EXPECT_EQ(figures.wishFigure(), std::nullopt);
}

TEST(PoseFiguresTest, IdsNameTheirValues)
{
    Pose pose;
    // The ids are plain numbers, so a change in which number means which figure fails here.
    pose.show(Channel::eyeMotif, 2, 0.5);
    pose.show(Channel::irisMotif, 4, 0.5);
    pose.show(Channel::mouthShape, 9, 0.5);
    pose.show(Channel::emote, 16, 0.5);
    pose.show(Channel::wish, 2, 0.0); // whatever the amount
    const PoseFigures figures(pose);
    EXPECT_EQ(figures.eyeFigure(), EyeSwap::star);
    EXPECT_EQ(figures.irisFigure(), IrisShape::slit);
    EXPECT_EQ(figures.mouthFigure(), MouthShape::tongueOut);
    EXPECT_EQ(figures.emoteFigure(), Emote::confetti);
    EXPECT_EQ(figures.wishFigure(), Want::rest);
}

TEST(PoseFiguresTest, IdsPastTheirListReadAsNoMotif)
{
    struct Case {
        std::int32_t id;
    };
    // 17 is the first id past the emotes, as 16 is still confetti. The least 32-bit value would
    // overflow if an id were negated or lowered by one before its range is checked.
    const Case cases[] = { { -1 }, { -7 }, { 17 }, { 1000 }, { std::numeric_limits<std::int32_t>::min() } };
    for (const Case& c : cases) {
        Pose pose;
        for (const Channel channel : { Channel::eyeMotif, Channel::irisMotif, Channel::mouthShape, Channel::emote, Channel::wish })
            pose.show(channel, c.id, 1.0);
        const PoseFigures figures(pose);
        EXPECT_EQ(figures.eyeFigure(), EyeSwap::none) << c.id;
        EXPECT_EQ(figures.irisFigure(), IrisShape::circle) << c.id;
        EXPECT_EQ(figures.mouthFigure(), std::nullopt) << c.id;
        EXPECT_EQ(figures.emoteFigure(), Emote::none) << c.id;
        EXPECT_EQ(figures.wishFigure(), std::nullopt) << c.id;
    }
    // The first id past each list.
    Pose pose;
    pose.setMotif(Channel::eyeMotif, 3);
    pose.setMotif(Channel::irisMotif, 5);
    pose.setMotif(Channel::mouthShape, 10);
    pose.setMotif(Channel::wish, 4);
    const PoseFigures figures(pose);
    EXPECT_EQ(figures.eyeFigure(), EyeSwap::none);
    EXPECT_EQ(figures.irisFigure(), IrisShape::circle);
    EXPECT_EQ(figures.mouthFigure(), std::nullopt);
    EXPECT_EQ(figures.wishFigure(), std::nullopt);
}

TEST(PoseFiguresTest, EachSideReadsItsOwnChannel)
{
    struct Case {
        double (PoseFigures::*read)(Side) const;
        Channel left, right;
    };
    const Case cases[] = {
        { &PoseFigures::eyeClose, Channel::eyeCloseLeft, Channel::eyeCloseRight },
        { &PoseFigures::eyeWidth, Channel::eyeWidthLeft, Channel::eyeWidthRight },
        { &PoseFigures::eyeHeight, Channel::eyeHeightLeft, Channel::eyeHeightRight },
        { &PoseFigures::eyeCaret, Channel::eyeCaretLeft, Channel::eyeCaretRight },
    };
    for (const Case& c : cases) {
        Pose pose;
        // The amounts differ, so swapped sides would show, and both are exact in binary, so they
        // can be compared without a tolerance.
        pose.set(c.left, 0.25);
        pose.set(c.right, 0.75);
        const PoseFigures figures(pose);
        EXPECT_EQ((figures.*c.read)(Side::left), 0.25) << indexOf(c.left);
        EXPECT_EQ((figures.*c.read)(Side::right), 0.75) << indexOf(c.left);
    }
}

}
}
