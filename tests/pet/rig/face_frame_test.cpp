/*
 * Checks the numbers a face is laid out by, without painting anything. FaceFrame::of turns canvas
 * size, scale, surface, config, style spec and pose into a unit length, and the eye radius,
 * spacing and centre are expected as multiples of that unit or shares of the canvas. The tests
 * cover the surface's settings, then the mouth and style, then the pose's offsets. The last one
 * checks that Scene::of carries over the drive's values for the ambient scene.
 */
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/scene.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

// Each surface reads its own size, spacing and offsets.
TEST(FaceFrameTest, LaysTheFaceOutPerSurface)
{
    // Every surface gets different values, so reading another surface's setting shows up as a
    // wrong number. The mouth is off because it would shrink and lift the face.
    EyeConfig config;
    config.mouthEnabled = false;
    config.eyeScale = 2.0;
    config.eyeSpacing = 1.5;
    config.offsetX = 0.5;
    config.offsetY = -0.5;
    config.widgetEyeScale = 1.0;
    config.widgetEyeSpacing = 1.25;
    config.widgetOffsetX = -1.0;
    config.widgetOffsetY = 0.25;
    config.floatingEyeScale = 0.5;
    config.floatingEyeSpacing = 2.0;
    const EyeStyleSpec spec;
    EyeDrive drive;
    struct Case {
        EyeSurface surface;
        double unit;
        double spacing;
        QPointF centre;
    };
    // Canvas 400 x 200, scale .25: the shorter side gives 50 units per size step.
    const Case cases[] = {
        { EyeSurface::wallpaper, 100, 150, { 300, 50 } },
        { EyeSurface::widget, 50, 62.5, { 0, 125 } },
        { EyeSurface::floating, 25, 50, { 200, 100 } },
    };
    // Offsets count in halves of the canvas: on the wallpaper x = 200 + 0.5 * 200 = 300 and y =
    // 100 - 0.5 * 100 = 50. Spacing is a multiple of the unit, 1.5 * 100 = 150. The floating
    // surface has no offsets and stays in the middle.
    for (const Case& c : cases) {
        const EyeSceneParams params { .config = config, .drive = drive, .scale = 0.25, .surface = c.surface };
        const FaceFrame frame = FaceFrame::of(QSizeF(400, 200), params, config, spec, drive.pose);
        EXPECT_EQ(frame.surface, c.surface);
        EXPECT_DOUBLE_EQ(frame.unit, c.unit);
        EXPECT_DOUBLE_EQ(frame.eyeSpacing, c.spacing);
        EXPECT_DOUBLE_EQ(frame.eyeRadius, c.unit);
        EXPECT_DOUBLE_EQ(frame.centre.x(), c.centre.x());
        EXPECT_DOUBLE_EQ(frame.centre.y(), c.centre.y());
    }
}

TEST(FaceFrameTest, MouthShrinksAndLiftsAndTheStyleBobs)
{
    EyeConfig config;
    config.mouthEnabled = true;
    EyeStyleSpec spec;
    spec.faceSize = 2.0;
    spec.eyeSize = 0.5;
    spec.lift = 0.5;
    spec.bobAmount = 0.2;
    spec.bobRate = 0.5;
    EyeDrive drive;
    drive.time = 1.0; // sin^2(pi / 2) = 1: the bob is at its height
    const EyeSceneParams params { .config = config, .drive = drive, .scale = 0.25, .surface = EyeSurface::floating };
    const FaceFrame frame = FaceFrame::of(QSizeF(200, 200), params, config, spec, drive.pose);
    const double unit = 200 * 0.25 * config.floatingEyeScale * 2.0 * 0.85;
    EXPECT_DOUBLE_EQ(frame.unit, unit);
    EXPECT_DOUBLE_EQ(frame.eyeRadius, unit * 0.5);
    EXPECT_TRUE(frame.mouthEnabled);
    EXPECT_NEAR(frame.centre.y(), 100 - 0.4 * unit - 0.5 * unit - 0.2 * unit, 1e-9);
    EXPECT_DOUBLE_EQ(frame.centre.x(), 100);
}

// Pose offsets are in units and add up: the body offset moves the head from (200, 200) to (250,
// 175), and the feature offset moves the eyes a further 10 px but leaves the head where it is.
TEST(FaceFrameTest, OffsetsMoveTheBodyAndTheFeatures)
{
    EyeConfig config;
    config.mouthEnabled = false;
    const EyeStyleSpec spec;
    EyeDrive drive;
    drive.pose.set(Channel::bodyOffsetX, 0.5);
    drive.pose.set(Channel::bodyOffsetY, -0.25);
    drive.pose.set(Channel::featureOffsetX, 0.1);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = 0.25 };
    const FaceFrame frame = FaceFrame::of(QSizeF(400, 400), params, config, spec, drive.pose);
    // Everything below is worked out for a unit of 100, so the test stops here if the default size
    // differs.
    ASSERT_DOUBLE_EQ(frame.unit, 100);
    EXPECT_EQ(frame.headCentre(), QPointF(250, 175));
    EXPECT_EQ(frame.featureCentre(), QPointF(260, 175));
    EXPECT_EQ(frame.eyeCentre(true), QPointF(260 - 125, 175));
    EXPECT_EQ(frame.eyeCentre(false), QPointF(260 + 125, 175));
}

// The values all differ, so two swapped fields would fail the comparison. Note that the drive's
// ambientIntensity arrives as the scene's intensity.
TEST(FaceFrameTest, SceneCopiesTheDrive)
{
    EyeDrive drive;
    drive.excitement = 0.5;
    drive.phase = 2;
    drive.twirl = 0.25;
    drive.offset = { 3, 4 };
    drive.effect = AmbientEffect::snow;
    drive.time = 7;
    drive.ambientIntensity = 0.8;
    drive.ambientEnergy = 0.6;
    const Scene expected { .excitement = 0.5,
        .phase = 2,
        .twirl = 0.25,
        .offset = { 3, 4 },
        .effect = AmbientEffect::snow,
        .time = 7,
        .intensity = 0.8,
        .ambientEnergy = 0.6 };
    EXPECT_EQ(Scene::of(drive), expected);
}

}
}
