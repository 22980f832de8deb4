/*
 * Pins down how the drive behind a face's frame keeps its two poses apart. The live pose holds
 * what this frame shows, and the rest pose holds what a reset starts the next frame from. The
 * named setters tested here write the live pose, except setRestMouth, which writes the rest pose.
 * Expected values come from the channel kind: a scale channel is neutral at 1, the others at 0.
 * Exact comparison works because values are stored and read back without arithmetic.
 */
#include "pet/core/eye_drive.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(EyeDriveTest, StartsAtRest)
{
    EyeDrive drive;
    EXPECT_EQ(drive.pose[Channel::eyeSquash], 1.0);
    EXPECT_EQ(drive.rest[Channel::eyeSquash], 1.0);
    EXPECT_EQ(drive.offset, QPointF());
    EXPECT_EQ(drive.effect, AmbientEffect::none);
    EXPECT_EQ(drive.time, 0.0);
    EXPECT_EQ(drive.ambientIntensity, 0.5);
    EXPECT_EQ(drive.ambientEnergy, 1.0);
    EXPECT_EQ(drive.excitement, 0.0);
    EXPECT_EQ(drive.phase, 0.0);
    EXPECT_EQ(drive.twirl, 0.0);
}

TEST(EyeDriveTest, ResetRebuildsTheLivePoseFromRest)
{
    EyeDrive drive;
    // Last frame's leftovers everywhere.
    drive.setArmLeft(0.7);
    drive.setPupilMul(1.4);
    // An emote carries a motif as well as a value, so a reset that cleared only the numbers would
    // fail the motif checks below.
    drive.pose.show(Channel::emote, 2, 0.5);
    drive.wear(FaceProp::crown, 1);
    drive.offset = QPointF(3, -2);
    // The rest pose is soiled too. If reset copied it without clearing it first, the tail's 0.4
    // and the grin would come back in the live pose.
    drive.rest.set(Channel::tail, 0.4);
    drive.setRestMouth(MouthShape::grin);
    drive.time = 12;

    // The argument is the lid closure: it goes into both lids of the rest pose and from there into
    // the live pose.
    drive.reset(0.3);
    EXPECT_EQ(drive.rest[Channel::eyeCloseLeft], 0.3);
    EXPECT_EQ(drive.rest[Channel::eyeCloseRight], 0.3);
    EXPECT_EQ(drive.lidLeft(), 0.3);
    EXPECT_EQ(drive.lidRight(), 0.3);
    for (const Channel channel : allChannels) {
        // The lids hold 0.3 rather than their neutral 0, so they are checked above and left out
        // here.
        if (channel == Channel::eyeCloseLeft || channel == Channel::eyeCloseRight)
            continue;
        EXPECT_EQ(drive.pose[channel], kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0) << indexOf(channel);
        EXPECT_EQ(drive.pose.motif(channel), -1) << indexOf(channel);
        EXPECT_EQ(drive.rest.motif(channel), -1) << indexOf(channel);
    }
    EXPECT_EQ(drive.pose.wardrobe().count(), 0);
    EXPECT_EQ(drive.offset, QPointF());
    // Only the frame is rebuilt; the face's running time goes on.
    EXPECT_EQ(drive.time, 12.0);

    // The rest mouth written after reset reaches the rest pose, not the live one.
    drive.setRestMouth(MouthShape::frown);
    // Order matters to callers: a rest mouth set before reset is wiped, as the grin was, and one
    // set after it stays out of the live pose until that is rebuilt.
    EXPECT_EQ(drive.rest.motif(Channel::mouthShape), static_cast<int>(MouthShape::frown));
    EXPECT_EQ(drive.pose.motif(Channel::mouthShape), -1);
}

TEST(EyeDriveTest, WearSkipsNoneAndDropsTheFifth)
{
    EyeDrive drive;
    drive.wear(FaceProp::none, 1);
    EXPECT_EQ(drive.pose.wardrobe().count(), 0);
    // Five props for four places: the last one, the santa hat, is dropped and does not push out an
    // earlier one.
    const FaceProp worn[] = { FaceProp::partyHat, FaceProp::shades, FaceProp::bow, FaceProp::sprig, FaceProp::santaHat };
    for (const FaceProp prop : worn)
        drive.wear(prop, 0.5);
    const Wardrobe& w = drive.pose.wardrobe();
    EXPECT_EQ(w.count(), 4);
    // Props are kept as enum numbers in the order they were put on: party hat 1, shades 3, bow 5,
    // sprig 6. Renumbering FaceProp breaks this line.
    EXPECT_EQ(w.props(), (std::array<std::int32_t, 4> { 1, 3, 5, 6 }));
    EXPECT_EQ(drive.rest.wardrobe().count(), 0);
}

TEST(EyeDriveTest, AccessorsMoveTheirChannels)
{
    EyeDrive drive;
    // The value is set before the wish is named, to show that wish() changes only the motif and
    // leaves the 0.6 alone.
    drive.pose.set(Channel::wish, 0.6);
    drive.wish(Want::rest);
    EXPECT_EQ(drive.pose.motif(Channel::wish), 2);
    EXPECT_EQ(drive.wishAmount(), 0.6);

    // One point feeds two channels. The halves differ in size and sign, so swapped axes would
    // show.
    drive.setBodyOffset(QPointF(0.25, -0.5));
    EXPECT_EQ(drive.bodyOffset(), QPointF(0.25, -0.5));
    EXPECT_EQ(drive.pose[Channel::bodyOffsetX], 0.25);
    EXPECT_EQ(drive.pose[Channel::bodyOffsetY], -0.5);

    drive.setGazeOverride(QPointF(-0.3, 0.1));
    EXPECT_EQ(drive.pose[Channel::gazeX], -0.3);
    EXPECT_EQ(drive.pose[Channel::gazeY], 0.1);

    struct Case {
        void (EyeDrive::*set)(double);
        Channel channel;
    };
    // Several setters have names unlike their channel: setLidShift moves eyeHood, setRotation
    // moves headTilt and setStretchAngle moves bodyStretchAxis. A new setter that takes one double
    // needs only a row here.
    const Case cases[] = {
        { &EyeDrive::setLidLeft, Channel::eyeCloseLeft },
        { &EyeDrive::setLidRight, Channel::eyeCloseRight },
        { &EyeDrive::setLidTilt, Channel::eyeTilt },
        { &EyeDrive::setLidShift, Channel::eyeHood },
        { &EyeDrive::setSquash, Channel::eyeSquash },
        { &EyeDrive::setPupilMul, Channel::pupilScale },
        { &EyeDrive::setGazeWeight, Channel::gazeWeight },
        { &EyeDrive::setBrowAmount, Channel::browAmount },
        { &EyeDrive::setBrowAngle, Channel::browAngle },
        { &EyeDrive::setRotation, Channel::headTilt },
        { &EyeDrive::setStretch, Channel::bodyStretch },
        { &EyeDrive::setStretchAngle, Channel::bodyStretchAxis },
        { &EyeDrive::setArmLeft, Channel::armLeft },
        { &EyeDrive::setArmRight, Channel::armRight },
        { &EyeDrive::setLegLeft, Channel::legLeft },
        { &EyeDrive::setLegRight, Channel::legRight },
        { &EyeDrive::setEarLeft, Channel::earLeft },
        { &EyeDrive::setEarRight, Channel::earRight },
        { &EyeDrive::setTail, Channel::tail },
        { &EyeDrive::setEmoteSeed, Channel::emoteSeed },
    };
    for (const Case& c : cases) {
        // A new drive for each row keeps one setter's write from hiding another's.
        EyeDrive fresh;
        (fresh.*c.set)(0.42);
        // Checking every channel, not just the target, catches a setter that writes a second
        // channel or the wrong one.
        for (const Channel channel : allChannels) {
            const double expected
                = channel == c.channel ? 0.42 : (kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0);
            EXPECT_EQ(fresh.pose[channel], expected) << indexOf(c.channel) << " touched " << indexOf(channel);
        }
        // The rest pose must stay neutral, or a passing movement would survive the next reset.
        EXPECT_EQ(fresh.rest[c.channel], kindOf(c.channel) == ChannelKind::scale ? 1.0 : 0.0);
    }

    struct Read {
        double (EyeDrive::*get)() const;
        Channel channel;
    };
    const Read reads[] = {
        { &EyeDrive::lidLeft, Channel::eyeCloseLeft },
        { &EyeDrive::lidRight, Channel::eyeCloseRight },
        { &EyeDrive::squash, Channel::eyeSquash },
        { &EyeDrive::pupilMul, Channel::pupilScale },
        { &EyeDrive::gazeWeight, Channel::gazeWeight },
        { &EyeDrive::rotation, Channel::headTilt },
        { &EyeDrive::armLeft, Channel::armLeft },
        { &EyeDrive::armRight, Channel::armRight },
        { &EyeDrive::legLeft, Channel::legLeft },
        { &EyeDrive::legRight, Channel::legRight },
        { &EyeDrive::earLeft, Channel::earLeft },
        { &EyeDrive::earRight, Channel::earRight },
        { &EyeDrive::tail, Channel::tail },
        { &EyeDrive::wishAmount, Channel::wish },
    };
    for (const Read& r : reads) {
        EyeDrive fresh;
        // -0.75 is neither neutral value, so a getter bound to the wrong channel would return 0 or
        // 1 and fail. It also shows that getters hand back the stored number without clamping,
        // even for lids and scales.
        fresh.pose.set(r.channel, -0.75);
        EXPECT_EQ((fresh.*r.get)(), -0.75) << indexOf(r.channel);
    }
}

}
}
