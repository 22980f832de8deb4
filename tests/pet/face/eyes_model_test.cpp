#include "pet/face/eyes_model.h"

#include "pet/core/mood_profile.h"
#include "pet/mind/temper_store.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>

namespace pemmo {
namespace {

constexpr double frameS = 1.0 / 60;
// A Tuesday, 10:00 UTC.
constexpr std::int64_t startMs = 1'780'000'000'000;

// A model on a fake clock that the test moves with each frame.
struct FaceFixture {
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(startMs);
    EyesModel model;

    explicit FaceFixture(EyeConfig config = {}, std::uint64_t seed = 7)
        : model(EyesModelSources { .clock = [now = now] { return *now; }, .seed = seed })
    {
        model.config = std::move(config);
        model.size = QSizeF(240, 240);
    }

    void frames(int count, double dt = frameS)
    {
        for (int i = 0; i < count; ++i) {
            *now += static_cast<std::int64_t>(std::llround(dt * 1000));
            model.advance(dt);
        }
    }
};

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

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
        FaceFixture face(config);
        for (int i = 0; i < 1200; ++i) {
            face.frames(1);
            ASSERT_TRUE(poseFinite(face.model.drive.pose)) << "frame " << i;
            ASSERT_TRUE(finite(face.model.pupilLeft) && finite(face.model.pupilRight)) << "frame " << i;
        }
        EXPECT_NEAR(face.model.drive.time, 1200 * frameS, 1e-9);
        EXPECT_EQ(face.model.petId, TemperStore::identity(styleId(style)));
    }
}

TEST(EyesModel, ZeroSizeLeavesTheModelUntouched)
{
    FaceFixture face;
    face.model.size = QSizeF(0, 240);
    const std::int64_t before = face.model.nowMs;
    face.frames(100);
    EXPECT_EQ(face.model.nowMs, before);
    EXPECT_EQ(face.model.drive.time, 0);
    EXPECT_TRUE(face.model.petId.empty());

    face.model.size = QSizeF(240, 240);
    face.model.advance(frameS);
    EXPECT_EQ(face.model.nowMs, *face.now + 17); // caught up with the wall clock, plus the frame
}

TEST(EyesModel, ClockNeverRunsSlowerThanTheFrames)
{
    FaceFixture face;
    const std::int64_t before = face.model.nowMs;
    for (int i = 0; i < 10; ++i)
        face.model.advance(0.1); // the wall clock stands still
    EXPECT_EQ(face.model.nowMs, before + 1000);
}

TEST(EyesModel, BlinksPlayOnItsPose)
{
    EyeConfig config;
    config.blinkMinSeconds = 0.5;
    config.blinkMaxSeconds = 1;
    config.gesturesEnabled = false; // only the eye life's blinks
    FaceFixture face(config);
    face.frames(1);
    ASSERT_EQ(face.model.mood(), EyeMood::alert);
    const std::set<EyeGesture> blinks { EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink };
    bool blinked = false;
    double mostClosed = 0;
    for (int i = 0; i < 600; ++i) {
        face.frames(1);
        if (const auto current = face.model.engine->current()) {
            EXPECT_TRUE(blinks.contains(*current)) << static_cast<int>(*current);
            blinked = true;
        }
        mostClosed = std::max(mostClosed, face.model.drive.lidLeft());
    }
    EXPECT_TRUE(blinked);
    EXPECT_GT(mostClosed, 0.8);
}

TEST(EyesModel, TriggeredGesturePlaysToItsEnd)
{
    FaceFixture face;
    face.frames(2);
    const int finished = face.model.engine->finishedCount();
    face.model.trigger(EyeGesture::happy);
    face.frames(1);
    EXPECT_EQ(face.model.engine->current(), EyeGesture::happy);
    face.frames(600);
    EXPECT_GT(face.model.engine->finishedCount(), finished);
}

TEST(EyesModel, GesturesOffPicksNothingOfItsOwn)
{
    EyeConfig config;
    config.gesturesEnabled = false;
    FaceFixture face(config);
    const std::set<EyeGesture> blinks { EyeGesture::blink, EyeGesture::doubleBlink, EyeGesture::slowBlink };
    for (int i = 0; i < 1800; ++i) {
        face.frames(1);
        ASSERT_FALSE(face.model.engine->routine()) << "frame " << i;
        if (const auto current = face.model.engine->current()) {
            ASSERT_TRUE(blinks.contains(*current)) << "frame " << i << ": " << static_cast<int>(*current);
        }
    }
    EXPECT_NEAR(face.model.drive.time, 1800 * frameS, 1e-9);
}

TEST(EyesModel, EyesFollowTheFingerAndLetGo)
{
    FaceFixture face;
    face.model.touchPoint = QPointF(0, 0); // top left corner of the box
    face.frames(60);
    EXPECT_GT(face.model.touchFollow, 0.95);
    EXPECT_LT(face.model.gazeLeft.x(), -0.3);
    EXPECT_LT(face.model.gazeLeft.y(), -0.3);

    face.model.touchReleased = true;
    face.frames(120);
    EXPECT_EQ(face.model.touchFollow, 0);
    EXPECT_FALSE(face.model.touchPoint);
    EXPECT_GT(face.model.gazeLeft.y(), 0); // sinking back with gravity
}

TEST(EyesModel, TouchOffClearsTheTouchPoint)
{
    EyeConfig config;
    config.touchEnabled = false;
    FaceFixture face(config);
    face.model.touchPoint = QPointF(0, 0);
    face.model.touchFollow = 1;
    face.frames(120);
    EXPECT_EQ(face.model.touchFollow, 0);
    EXPECT_FALSE(face.model.touchPoint);
}

TEST(EyesModel, RestingEyesSinkOnlyWithTilt)
{
    struct Case {
        bool tilt;
        double restY; // gravity .4 x gain .85 x alert reach
    };
    for (const Case c : { Case { true, 0.34 }, Case { false, 0.0 } }) {
        EyeConfig config;
        config.tiltEnabled = c.tilt;
        FaceFixture face(config);
        face.frames(240);
        EXPECT_NEAR(face.model.gazeLeft.x(), 0, 1e-6);
        EXPECT_NEAR(face.model.gazeLeft.y(), c.restY * MoodProfile::of(EyeMood::alert).reach, 1e-3);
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
        EyesModel model;
        model.config.style = EyeStyle::googly;
        model.config.mouthEnabled = c.mouth;
        model.config.widgetOffsetX = c.offsetX;
        model.size = QSizeF(400, 300);
        const EyeGeometry g = model.geometry();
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
    EyesModel model(EyesModelSources { .clock = [] { return startMs; }, .seed = 1 });
    model.visit = Visit { .styleId = "googly", .fromLeft = false, .startMs = startMs };
    for (const Case c : { Case { 0, 0 }, Case { 1, 1.0 / 900 }, Case { 450, 0.5 }, Case { 899, 899.0 / 900 },
             Case { 900, 1 }, Case { 15100, 1 }, Case { 15550, 0.5 }, Case { 15999, 1.0 / 900 },
             Case { 16000, 0 } }) {
        model.nowMs = startMs + c.sinceMs;
        EXPECT_NEAR(model.visitorReach(), c.reach, 1e-12) << c.sinceMs;
    }
    ASSERT_TRUE(model.visitor());
    EXPECT_EQ(model.visitor()->style, EyeStyle::googly);
    model.visit.reset();
    EXPECT_FALSE(model.visitor());
    EXPECT_EQ(model.visitorReach(), 0);
}

TEST(EyesModel, SleepEffectOnlyWhileAsleep)
{
    FaceFixture face;
    face.model.ambient.quiet = true; // Do Not Disturb: the surroundings sleep
    face.frames(2);
    EXPECT_EQ(face.model.mood(), EyeMood::asleep);
    EXPECT_EQ(face.model.drive.effect, AmbientEffect::zzz);

    face.model.brain().held = true; // picked up: awake, so no sleep marks
    face.frames(1);
    EXPECT_NE(face.model.mood(), EyeMood::asleep);
    EXPECT_EQ(face.model.drive.effect, AmbientEffect::none);
}

TEST(EyesModel, HeadsetComesOnDuringACall)
{
    FaceFixture face;
    face.model.ambient.inCall = true;
    face.frames(90);
    EXPECT_GT(face.model.headset, 0.95);
    const Wardrobe& worn = face.model.drive.pose.wardrobe();
    bool wearing = false;
    for (int i = 0; i < worn.count(); ++i)
        wearing = wearing || worn.props()[static_cast<std::size_t>(i)] == static_cast<std::int32_t>(FaceProp::headset);
    EXPECT_TRUE(wearing);
}

bool wears(const EyesModel& model, FaceProp prop)
{
    const Wardrobe& worn = model.drive.pose.wardrobe();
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
    for (const Case c : { Case { "crown", false, FaceProp::crown, true }, Case { "crown", true, FaceProp::crown, false },
             Case { "shades", true, FaceProp::shades, true }, Case { "nonsense", false, FaceProp::none, false } }) {
        EyeConfig config;
        config.outfit = c.outfit;
        FaceFixture face(config);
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
    FaceFixture face(config);
    face.frames(1);
    while (!face.model.engine->isIdle())
        face.frames(1);
    face.model.shakeEnergy = 200;
    face.frames(1);
    EXPECT_EQ(face.model.engine->current(), EyeGesture::dizzySpiral);
    EXPECT_EQ(face.model.shakeEnergy, 0);
    EXPECT_DOUBLE_EQ(face.model.shakeCooldown, 3);
    face.model.shakeEnergy = 200; // noticed again only after the cooldown
    face.frames(1);
    EXPECT_GT(face.model.shakeEnergy, 100);
}

TEST(EyesModel, ChangingThePetStartsAFreshEngineAndLetsGoOfTheFinger)
{
    FaceFixture face;
    face.frames(2);
    const GestureEngine* first = face.model.engine.get();
    face.model.touchPoint = QPointF(10, 10);
    face.frames(2);
    EXPECT_EQ(face.model.engine.get(), first); // same pet: nothing changes

    face.model.config.style = EyeStyle::orchid;
    face.frames(1);
    EXPECT_NE(face.model.engine.get(), first);
    EXPECT_FALSE(face.model.touchPoint);
    EXPECT_EQ(face.model.petId, TemperStore::identity(styleId(EyeStyle::orchid)));
}

TEST(EyesModel, NonFiniteFrameTimeCountsAsNone)
{
    FaceFixture face;
    face.frames(3);
    const double time = face.model.drive.time;
    face.model.advance(std::nan(""));
    face.model.advance(-1);
    EXPECT_EQ(face.model.drive.time, time);
    EXPECT_TRUE(poseFinite(face.model.drive.pose));
}

}
}
