/*
 * Pins the table of pose channels: where chosen channels sit in the row, how long the row is, what
 * kind of easing each channel gets, and how a plain integer is turned back into a channel.
 * indexOf, allChannels and channelAt have to agree with one another, so adding or moving a channel
 * means changing the numbers here along with the table. The kinds are checked both by name and by
 * total over allChannels.
 */
#include "pet/core/channel.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Channel, IndexesFollowThePoseRow)
{
    struct Case {
        Channel channel;
        std::size_t index;
    };
    // Samples spread along the row: a channel inserted between two of them shows as a shifted
    // number. The last, props at 44, fits the count of 45.
    const Case cases[] = {
        { Channel::eyeCloseLeft, 0 }, { Channel::eyeSquash, 8 }, { Channel::eyeMotif, 11 }, { Channel::gazeX, 15 },
        { Channel::gazeCross, 18 }, { Channel::mouthShape, 21 }, { Channel::faceScale, 23 },
        { Channel::bodyStretchAxis, 29 }, { Channel::blush, 30 }, { Channel::armLeft, 32 }, { Channel::earRight, 39 },
        { Channel::emote, 41 }, { Channel::emoteSeed, 42 }, { Channel::wish, 43 }, { Channel::props, 44 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexOf(c.channel), c.index);
    EXPECT_EQ(channelCount, 45u);
    for (std::size_t i = 0; i < channelCount; ++i)
        EXPECT_EQ(indexOf(allChannels[i]), i);
}

TEST(Channel, KindsFixedByUse)
{
    const Channel scales[] = { Channel::eyeWidthLeft, Channel::eyeWidthRight, Channel::eyeHeightLeft,
        Channel::eyeHeightRight, Channel::eyeSquash, Channel::pupilScale, Channel::irisScale, Channel::faceScale };
    const Channel motifs[] = { Channel::eyeMotif, Channel::irisMotif, Channel::mouthShape, Channel::emote, Channel::wish };
    const Channel toggles[] = { Channel::gazeCross, Channel::emoteSeed };
    int counts[6] = {};
    // The totals catch a channel that takes one of these four kinds without being listed above: 8
    // + 5 + 2 + 1 = 16 of the 45, which leaves 29 for the offsets and levels. A kind's value must
    // stay below 6, the length of counts.
    for (const Channel c : allChannels)
        ++counts[static_cast<int>(kindOf(c))];
    EXPECT_EQ(counts[static_cast<int>(ChannelKind::scale)], 8);
    EXPECT_EQ(counts[static_cast<int>(ChannelKind::motif)], 5);
    EXPECT_EQ(counts[static_cast<int>(ChannelKind::toggle)], 2);
    EXPECT_EQ(counts[static_cast<int>(ChannelKind::wardrobe)], 1);
    for (const Channel c : scales)
        EXPECT_EQ(kindOf(c), ChannelKind::scale) << indexOf(c);
    for (const Channel c : motifs)
        EXPECT_EQ(kindOf(c), ChannelKind::motif) << indexOf(c);
    for (const Channel c : toggles)
        EXPECT_EQ(kindOf(c), ChannelKind::toggle) << indexOf(c);
    EXPECT_EQ(kindOf(Channel::props), ChannelKind::wardrobe);
    // Signed displacements ease as offsets, amounts as levels.
    EXPECT_EQ(kindOf(Channel::gazeX), ChannelKind::offset);
    EXPECT_EQ(kindOf(Channel::headTilt), ChannelKind::offset);
    EXPECT_EQ(kindOf(Channel::bodyStretch), ChannelKind::offset);
    EXPECT_EQ(kindOf(Channel::eyeCloseLeft), ChannelKind::level);
    EXPECT_EQ(kindOf(Channel::flash), ChannelKind::level);
}

TEST(Channel, IndexesFromOutsideAreRangeChecked)
{
    EXPECT_EQ(channelAt(0), Channel::eyeCloseLeft);
    EXPECT_EQ(channelAt(44), Channel::props);
    // One past the last index and a negative one both give no channel.
    EXPECT_EQ(channelAt(45), std::nullopt);
    EXPECT_EQ(channelAt(-1), std::nullopt);
}

}
}
