#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/part_pictures.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "tests/support/event_loop.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/picture_difference.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pemmo {
namespace {

// The pet's square and the picture around it, with room for limbs beyond the square.
constexpr double petSide = 200;
constexpr int side = 360;
// The face's share of the square on the desk.
constexpr double faceScale = 0.22;

// One frame of a sequence: the pose, the moment, and how the whole pet is placed.
struct Frame {
    const char* name;
    double time = 0;
    double arms = 0;
    double tail = 0;
    double ears = 0;
    double legs = 0;
    double close = 0;
    double faceScale = 1;
    double stretch = 0;
    double headTilt = 0;
    // The pet's square shifted by part pixels and turned, as the desk moves and flips it.
    QPointF shift;
    double turn = 0;
};

// In order, one kept set of pictures across them: pictures are drawn, reused while their
// sprites only move, turn and bend a little, and drawn again when that is not enough.
const Frame frames[] = {
    { .name = "rest" },
    { .name = "later", .time = 0.7 },
    { .name = "limbs", .time = 1.1, .arms = 0.3, .tail = 0.4, .ears = 0.2, .legs = 0.2 },
    { .name = "moved part pixels", .time = 1.13, .arms = 0.32, .tail = 0.42, .ears = 0.21, .shift = { 0.37, 0.61 } },
    { .name = "limbs far", .time = 1.4, .arms = 1.5, .tail = -1.2, .ears = -0.6, .legs = -0.5 },
    { .name = "blink, grown, tilted head", .time = 1.6, .close = 1, .faceScale = 1.12, .headTilt = 0.2 },
    { .name = "stretched", .time = 1.9, .stretch = 0.15, .headTilt = -0.1 },
    { .name = "turned pet", .time = 2.2, .arms = 0.1, .tail = 0.2, .turn = 0.35 },
    { .name = "rest again", .time = 2.5, .shift = { 3, -2 } },
};

void pose(EyeDrive& drive, const Frame& frame)
{
    drive.reset(0.0);
    drive.time = frame.time;
    Pose& pose = drive.pose;
    pose.set(Channel::armLeft, frame.arms);
    pose.set(Channel::armRight, -frame.arms);
    pose.set(Channel::tail, frame.tail);
    pose.set(Channel::earLeft, frame.ears);
    pose.set(Channel::earRight, -frame.ears);
    pose.set(Channel::legLeft, frame.legs);
    pose.set(Channel::legRight, -frame.legs);
    pose.set(Channel::eyeCloseLeft, frame.close);
    pose.set(Channel::eyeCloseRight, frame.close);
    pose.set(Channel::faceScale, frame.faceScale);
    pose.set(Channel::bodyStretch, frame.stretch);
    pose.set(Channel::bodyStretchAxis, 30);
    pose.set(Channel::headTilt, frame.headTilt);
}

QImage paint(const EyeConfig& config, const EyeDrive& drive, const Frame& frame, PartPictures* pictures)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    const double corner = (side - petSide) / 2;
    canvas.translate(QPointF(corner, corner) + frame.shift);
    canvas.translate(petSide / 2, petSide / 2);
    canvas.rotate(frame.turn);
    canvas.translate(-petSide / 2, -petSide / 2);
    EyeScene::paint(canvas, QSizeF(petSide, petSide),
        { .config = config, .drive = drive, .scale = faceScale, .showWish = false, .pictures = pictures });
    canvas.end();
    return image;
}

class PartPicturesTest : public look::StylePicturesTest {
protected:
    // Asks for every style's pictures and waits until they are in.
    static void loadPictures()
    {
        EyeDrive drive;
        for (const EyeStyle style : visibleStyles()) {
            pose(drive, frames[0]);
            paint(EyeConfig {}.withStyle(style), drive, frames[0], nullptr);
        }
        ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));
    }
};

TEST_F(PartPicturesTest, ComposedFramesMatchDrawnFramesForEveryStyle)
{
    loadPictures();
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        PartPictures pictures;
        EyeDrive drive;
        for (const Frame& frame : frames) {
            pose(drive, frame);
            const QImage drawn = paint(config, drive, frame, nullptr);
            const QImage composed = paint(config, drive, frame, &pictures);
            const test::PictureDifference d = test::pictureDifference(drawn, composed);
            EXPECT_LT(d.mean, test::PictureDifference::composedMean) << styleId(style) << ", " << frame.name;
            EXPECT_LT(d.farShare, test::PictureDifference::composedFarShare) << styleId(style) << ", " << frame.name;
        }
    }
}

TEST_F(PartPicturesTest, PicturesAreDrawnOnlyWhenTheirDrawingChanges)
{
    loadPictures();
    const EyeConfig config = EyeConfig {}.withStyle(EyeStyle::marmalade4);
    PartPictures pictures;
    EyeDrive drive;
    pose(drive, frames[0]);
    paint(config, drive, frames[0], &pictures);
    const std::int64_t first = pictures.drawn();
    EXPECT_GT(first, 0);

    // Moved by part pixels and turned: the same pictures, laid down elsewhere.
    paint(config, drive, Frame { .name = "moved", .shift = { 0.4, 0.3 } }, &pictures);
    paint(config, drive, Frame { .name = "turned", .turn = 0.2 }, &pictures);
    EXPECT_EQ(pictures.drawn(), first);

    // The tail bends a little: its picture turns along. Bent far, it is drawn again.
    Frame bent { .name = "bent", .tail = 0.01 };
    pose(drive, bent);
    paint(config, drive, bent, &pictures);
    EXPECT_EQ(pictures.drawn(), first);
    bent.tail = 1.0;
    pose(drive, bent);
    paint(config, drive, bent, &pictures);
    EXPECT_EQ(pictures.drawn(), first + 1);

    // Forgotten pictures are all drawn again.
    pictures.forget();
    paint(config, drive, bent, &pictures);
    EXPECT_EQ(pictures.drawn(), 2 * first + 1);
}

}
}
