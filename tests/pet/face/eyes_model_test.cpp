/*
 * Exercises EyesModel as a whole: a test changes its settings, surroundings or touch, plays some
 * frames, and reads the outcome from the pose, gaze, gesture engine, touch or body. Most tests use
 * LiveFace, which pairs the model with a clock; calling advance() directly moves the model while
 * that clock stands still. Changes made between frames generally show only after the next frame,
 * which is why nearly every check follows a frames() call. Geometry and visit timing are plain
 * calculations and are checked without playing frames.
 */
#include "pet/face/eyes_model.h"

#include "pet/core/mood_profile.h"
#include "pet/mind/temper_store.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "tests/support/face_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>

namespace pemmo {
namespace {

using test::faceFrameS;
using test::faceStartMs;
using test::LiveFace;

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A single NaN or infinity spoils the pose, so the scan stops at the first one.
bool poseFinite(const Pose& pose)
{
    for (double v : pose.values()) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

TEST(EyesModel, AdvancesEveryStyleKindFrameByFrameWithoutNaN)
{
    for (EyeStyle style : { EyeStyle::googly, EyeStyle::marmalade4, EyeStyle::orchid }) {
        SCOPED_TRACE(std::string(styleId(style)));
        EyeConfig config;
        config.style = style;
        LiveFace face({ .config = config });
        for (int i = 0; i < 1200; ++i) {
            face.frames(1);
            // Checked on every frame and fatal, so a failure names the frame where the bad value
            // first appeared rather than a later one it spread to.
            ASSERT_TRUE(poseFinite(face.model.drive().pose)) << "frame " << i;
            const Gaze& gaze = face.model.gaze();
            ASSERT_TRUE(finite(gaze.pupilLeft()) && finite(gaze.pupilRight())) << "frame " << i;
        }
        // The tolerance covers the rounding built up by adding 1200 frame times.
        EXPECT_NEAR(face.model.drive().time, 1200 * faceFrameS, 1e-9);
        EXPECT_EQ(face.model.petId(), TemperStore::identity(styleId(style)));
    }
}

TEST(EyesModel, ZeroSizeLeavesTheModelUntouched)
{
    LiveFace face;
    // One side of zero is enough to leave the face without area. Skipped frames must move neither
    // the model's clock nor its pose, and the pet isn't even taken on, so its id stays empty.
    face.model.size = QSizeF(0, 240);
    const std::int64_t before = face.model.nowMs();
    face.frames(100);
    EXPECT_EQ(face.model.nowMs(), before);
    EXPECT_EQ(face.model.drive().time, 0);
    EXPECT_TRUE(face.model.petId().empty());

    face.model.size = QSizeF(240, 240);
    face.model.advance(faceFrameS);
    EXPECT_EQ(face.model.nowMs(), face.clock.nowMs() + 17); // caught up with the wall clock, plus the frame
}

TEST(EyesModel, ClockNeverRunsSlowerThanTheFrames)
{
    LiveFace face;
    const std::int64_t before = face.model.nowMs();
    for (int i = 0; i < 10; ++i)
        face.model.advance(0.1); // the wall clock stands still
    // Ten frames of 0.1 s make 1000 ms, which the model's clock must gain although the wall clock
    // offers nothing.
    EXPECT_EQ(face.model.nowMs(), before + 1000);
}

TEST(EyesModel, BlinksPlayOnItsPose)
{
    EyeConfig config;
    // Short gaps of 0.5 to 1 s make sure several blinks fall within the 600 frames.
    config.blinkMinSeconds = 0.5;
    config.blinkMaxSeconds = 1;
    config.gesturesEnabled = false; // only the eye life's blinks
    LiveFace face({ .config = config });
    face.frames(1);
    ASSERT_EQ(face.model.mood(), EyeMood::alert);
    const std::set<EyeGesture> blinks { EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink };
    bool blinked = false;
    double mostClosed = 0;
    for (int i = 0; i < 600; ++i) {
        face.frames(1);
        if (const auto current = face.model.engine().current()) {
            EXPECT_TRUE(blinks.contains(*current)) << static_cast<int>(*current);
            blinked = true;
        }
        // The lids are followed as well as the engine, since a blink could be current there and
        // yet never reach the pose. The peak is kept because any one frame may catch the lid half
        // way.
        mostClosed = std::max(mostClosed, face.model.drive().lidLeft());
    }
    EXPECT_TRUE(blinked);
    EXPECT_GT(mostClosed, 0.8);
}

TEST(EyesModel, TriggeredGesturePlaysToItsEnd)
{
    LiveFace face;
    face.frames(2);
    // Taken as a baseline because gestures may already have finished in the first frames.
    const int finished = face.model.engine().finishedCount();
    face.model.trigger(EyeGesture::happy);
    face.frames(1);
    EXPECT_EQ(face.model.engine().current(), EyeGesture::happy);
    face.frames(600);
    // The count is compared rather than the current gesture, since another one may be playing by
    // now.
    EXPECT_GT(face.model.engine().finishedCount(), finished);
}

TEST(EyesModel, GesturesOffPicksNothingOfItsOwn)
{
    EyeConfig config;
    config.gesturesEnabled = false;
    LiveFace face({ .config = config });
    // The setting stops routines and gestures the pet picks itself, but the blinks of the eye life
    // go on and have to be allowed for.
    const std::set<EyeGesture> blinks { EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink };
    for (int i = 0; i < 1800; ++i) {
        face.frames(1);
        ASSERT_FALSE(face.model.engine().routine()) << "frame " << i;
        if (const auto current = face.model.engine().current()) {
            ASSERT_TRUE(blinks.contains(*current)) << "frame " << i << ": " << static_cast<int>(*current);
        }
    }
    EXPECT_NEAR(face.model.drive().time, 1800 * faceFrameS, 1e-9);
}

TEST(EyesModel, EyesFollowTheFingerAndLetGo)
{
    LiveFace face;
    face.model.onTouch(QPointF(0, 0)); // top left corner of the box
    face.frames(60);
    EXPECT_GT(face.model.touch().follow(), 0.95);
    // Both offsets are negative because the finger is up and to the left, with y growing
    // downwards.
    EXPECT_LT(face.model.gaze().left().x(), -0.3);
    EXPECT_LT(face.model.gaze().left().y(), -0.3);

    face.model.onTouchRelease();
    face.frames(120);
    // The follow eases out but must arrive at exactly 0, not merely near it, and the finger's
    // point is forgotten too.
    EXPECT_EQ(face.model.touch().follow(), 0);
    EXPECT_FALSE(face.model.touch().point());
    EXPECT_GT(face.model.gaze().left().y(), 0); // sinking back with gravity
}

TEST(EyesModel, TouchOffLetsGoOfTheFinger)
{
    LiveFace face;
    face.model.onTouch(QPointF(0, 0));
    face.frames(60);
    ASSERT_GT(face.model.touch().follow(), 0.95);
    // Switching touch off with the finger still down must let go just as a release does, even
    // though no release arrives.
    face.model.config.touchEnabled = false;
    face.frames(120);
    EXPECT_EQ(face.model.touch().follow(), 0);
    EXPECT_FALSE(face.model.touch().point());
    face.model.onTouch(QPointF(0, 0)); // ignored while off
    EXPECT_FALSE(face.model.touch().point());
}

TEST(EyesModel, RestingEyesSinkOnlyWithTilt)
{
    struct Case {
        bool tilt;
        // With tilt, 0.4 * 0.85 = 0.34, which the check then scales by the reach of the alert
        // mood; without tilt the eyes rest at the centre.
        double restY; // gravity .4 x gain .85 x alert reach
    };
    for (const Case c : { Case { true, 0.34 }, Case { false, 0.0 } }) {
        EyeConfig config;
        config.tiltEnabled = c.tilt;
        LiveFace face({ .config = config });
        // The eyes need time to settle; the looser tolerance on y allows for the last of the
        // sinking.
        face.frames(240);
        EXPECT_NEAR(face.model.gaze().left().x(), 0, 1e-6);
        EXPECT_NEAR(face.model.gaze().left().y(), c.restY * MoodProfile::of(EyeMood::alert).reach, 1e-3);
    }
}

TEST(EyesModel, GeometryFollowsTheWidgetLayout)
{
    struct Case {
        bool mouth;
        double offsetX;
        double radiusFactor; // of the shorter side x .22 x the style's eye size
        double centreX;
        double centreYLift; // in radii
    };
    const double eyeSize = styleSpec(EyeStyle::googly).eyeSize;
    for (const Case c : { Case { true, 0, 0.85, 200, 0.4 }, Case { false, 0, 1, 200, 0 },
             Case { false, 0.5, 1, 300, 0 } }) {
        // A bare model is enough: the layout follows from the settings and size alone, without a
        // frame having been played.
        EyesModel model;
        model.config.style = EyeStyle::googly;
        model.config.mouthEnabled = c.mouth;
        model.config.widgetOffsetX = c.offsetX;
        model.size = QSizeF(400, 300);
        const EyeGeometry g = model.geometry();
        // The shorter side of 400 by 300 counts, so r is 66 times the eye size, or 56.1 times with
        // a mouth. The mouth also lifts the eyes by 0.4 r above the middle at 150. An offset of
        // 0.5 shifts the centre by half of half the width, from 200 to 300.
        const double r = 300 * 0.22 * eyeSize * c.radiusFactor;
        EXPECT_DOUBLE_EQ(g.radius, r);
        const double spacing = r * model.config.widgetEyeSpacing;
        EXPECT_DOUBLE_EQ(g.left.x(), c.centreX - spacing);
        EXPECT_DOUBLE_EQ(g.right.x(), c.centreX + spacing);
        EXPECT_DOUBLE_EQ(g.left.y(), 150 - c.centreYLift * r);
        EXPECT_EQ(g.left.y(), g.right.y());
    }
}

TEST(EyesModel, VisitorSlidesInAndOut)
{
    struct Case {
        std::int64_t sinceMs;
        double reach;
    };
    const Visit visit { .styleId = "googly", .fromLeft = false, .startMs = faceStartMs };
    // The visitor slides in over 900 ms, stays, and slides out over the last 900 of its 16000 ms.
    // At 450 it is 450 / 900 = 0.5 in, and at 15550 there are 450 ms left, so again 0.5.
    for (const Case c : { Case { 0, 0 }, Case { 1, 1.0 / 900 }, Case { 450, 0.5 }, Case { 899, 899.0 / 900 },
             Case { 900, 1 }, Case { 15100, 1 }, Case { 15550, 0.5 }, Case { 15999, 1.0 / 900 },
             Case { 16000, 0 } }) {
        EXPECT_NEAR(visit.reach(faceStartMs + c.sinceMs), c.reach, 1e-12) << c.sinceMs;
    }
    // The end is exclusive: the last millisecond still shows the visitor, the 16000th doesn't.
    EXPECT_TRUE(visit.isShowing(faceStartMs + 15999));
    EXPECT_FALSE(visit.isShowing(faceStartMs + 16000));

    LiveFace face;
    EXPECT_FALSE(face.model.visitor()); // a face without a visit has no visitor
    EXPECT_EQ(face.model.visitorReach(), 0);
}

TEST(EyesModel, SleepEffectOnlyWhileAsleep)
{
    LiveFace face;
    face.model.ambient.quiet = true; // Do Not Disturb: the surroundings sleep
    face.frames(2);
    EXPECT_EQ(face.model.mood(), EyeMood::asleep);
    EXPECT_EQ(face.model.drive().effect, AmbientEffect::zzz);

    // Quiet stays on, so this shows that being held outranks it.
    face.model.brain().held = true; // picked up: awake, so no sleep marks
    face.frames(1);
    EXPECT_NE(face.model.mood(), EyeMood::asleep);
    EXPECT_EQ(face.model.drive().effect, AmbientEffect::none);
}

TEST(EyesModel, HeadsetComesOnDuringACall)
{
    LiveFace face;
    face.model.ambient.inCall = true;
    // The headset eases on over a number of frames, hence the wait before its amount is near 1.
    face.frames(90);
    EXPECT_GT(face.model.body().headset.amount(), 0.95);
    const Wardrobe& worn = face.model.drive().pose.wardrobe();
    bool wearing = false;
    for (int i = 0; i < worn.count(); ++i)
        wearing = wearing || worn.props()[static_cast<std::size_t>(i)] == static_cast<std::int32_t>(FaceProp::headset);
    EXPECT_TRUE(wearing);
}

bool wears(const EyesModel& model, FaceProp prop)
{
    const Wardrobe& worn = model.drive().pose.wardrobe();
    // Only the first count() entries are in use, so the scan must not run over the whole array.
    for (int i = 0; i < worn.count(); ++i) {
        if (worn.props()[static_cast<std::size_t>(i)] == static_cast<std::int32_t>(prop))
            return true;
    }
    return false;
}

TEST(EyesModel, OutfitGivesWayToTheCallHeadset)
{
    struct Case {
        const char* outfit;
        bool inCall;
        FaceProp prop;
        bool worn;
    };
    // The crown has to come off for the headset while shades can be worn with it. An unknown
    // outfit name puts nothing on, and not even FaceProp::none may appear among the worn props.
    for (const Case c : { Case { "crown", false, FaceProp::crown, true }, Case { "crown", true, FaceProp::crown, false },
             Case { "shades", true, FaceProp::shades, true }, Case { "nonsense", false, FaceProp::none, false } }) {
        EyeConfig config;
        config.outfit = c.outfit;
        LiveFace face({ .config = config });
        face.model.ambient.inCall = c.inCall;
        face.frames(60);
        EXPECT_EQ(wears(face.model, c.prop), c.worn) << c.outfit << " " << c.inCall;
        EXPECT_EQ(wears(face.model, FaceProp::headset), c.inCall);
    }
}

TEST(EyesModel, HardShakeMakesThePetDizzyOnce)
{
    EyeConfig config;
    config.gesturesEnabled = false;
    LiveFace face({ .config = config });
    face.frames(1);
    // A gesture still playing from the start could hide the one the shake brings, so the engine
    // has to be idle first.
    while (!face.model.engine().isIdle())
        face.frames(1);
    face.model.shake(200);
    face.frames(1);
    EXPECT_EQ(face.model.engine().current(), EyeGesture::dizzySpiral);
    // The shake's energy is spent when the pet turns dizzy, and the cooldown starts in that same
    // frame with its full 3 s.
    EXPECT_EQ(face.model.body().shake.energy(), 0);
    EXPECT_DOUBLE_EQ(face.model.body().shake.cooldownLeftS(), 3);
    face.model.shake(200); // noticed again only after the cooldown
    face.frames(1);
    // During the cooldown the energy stays instead of being spent, which shows that no second
    // dizzy spell was set off.
    EXPECT_GT(face.model.body().shake.energy(), 100);
}

TEST(EyesModel, ChangingThePetStartsAFreshEngineAndLetsGoOfTheFinger)
{
    LiveFace face;
    face.frames(2);
    // Kept only to compare addresses. It must not be dereferenced after the style changes, as the
    // engine it points to may be gone.
    const GestureEngine* first = &face.model.engine();
    face.model.onTouch(QPointF(10, 10));
    face.frames(2);
    EXPECT_EQ(&face.model.engine(), first); // same pet: nothing changes
    ASSERT_TRUE(face.model.touch().point());

    // A new style means a new pet, noticed on the next frame; the touch belonged to the old one
    // and is dropped.
    face.model.config.style = EyeStyle::orchid;
    face.frames(1);
    EXPECT_NE(&face.model.engine(), first);
    EXPECT_FALSE(face.model.touch().point());
    EXPECT_EQ(face.model.petId(), TemperStore::identity(styleId(EyeStyle::orchid)));
}

TEST(EyesModel, NonFiniteFrameTimeCountsAsNone)
{
    LiveFace face;
    face.frames(3);
    const double time = face.model.drive().time;
    // Time is a running sum, so a single NaN added to it would stay for good; the exact comparison
    // below shows that neither bad value was added.
    face.model.advance(std::nan(""));
    face.model.advance(-1);
    EXPECT_EQ(face.model.drive().time, time);
    EXPECT_TRUE(poseFinite(face.model.drive().pose));
}

}
}
