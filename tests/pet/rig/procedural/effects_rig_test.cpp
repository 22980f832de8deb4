/*
 * Checks a rig made only of the weather and emote parts, without a pet body. The first test paints
 * one drive, changes the channels that scale, stretch and tilt the pet, and paints it again,
 * expecting the same picture. The second checks which pose channels the rig reports as read.
 */
#include "pet/core/emote.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/procedural/emote_part.h"
#include "pet/rig/procedural/weather_parts.h"
#include "pet/rig/rig.h"
#include "toolkit/canvas.h"
#include "tests/support/channel_sets.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

Rig effectsRig()
{
    return Rig({
        { PartKind::weatherBehind, std::make_shared<WeatherBehindPart>() },
        { PartKind::weatherFront, std::make_shared<WeatherFrontPart>() },
        { PartKind::emote, std::make_shared<EmotePart>() },
    });
}

QImage paint(const Rig& rig, const EyeDrive& drive)
{
    const EyeConfig config;
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        // The canvas must be gone before the painter it draws through is ended.
        Canvas canvas(painter);
        rig.paint(canvas, QSizeF(160, 160), EyeSceneParams { .config = config, .drive = drive });
    }
    painter.end();
    return image;
}

// The effects belong to the scene around the pet: squashing, scaling or tilting the pet
// leaves them where they are.
TEST(EffectsRigTest, FaceScaleStretchAndTiltLeaveTheEffectsAlone)
{
    const Rig rig = effectsRig();
    for (const AmbientEffect effect : { AmbientEffect::fog, AmbientEffect::clouds, AmbientEffect::notes }) {
        EyeDrive drive;
        drive.reset(0.0);
        drive.effect = effect;
        // The time, like the seed below, stays fixed across both paints, so an effect that moves
        // cannot differ by itself.
        drive.time = 6.5;
        drive.pose.show(Channel::emote, static_cast<std::int32_t>(Emote::sparkles), 0.4);
        drive.pose.set(Channel::emoteSeed, 0.2);
        const QImage still = paint(rig, drive);
        drive.pose.set(Channel::faceScale, 1.4);
        drive.pose.set(Channel::bodyStretch, 0.2);
        drive.pose.set(Channel::headTilt, 0.3);
        EXPECT_EQ(paint(rig, drive), still) << int(effect);
    }
}

TEST(EffectsRigTest, OnlyTheEmoteReadsPoseChannels)
{
    // Weather is chosen by the drive's effect field, not by the pose, so its two parts add no
    // channels.
    EXPECT_EQ(effectsRig().channels(), test::channelSetOf({ Channel::emote, Channel::emoteSeed }));
}

}
}
