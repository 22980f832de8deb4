#include "pet/desk/repaint_gate.h"

#include "pet/core/pose.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

// Three sprites side by side, each moved right by its own distance (points).
RigLook lookMovedBy(const std::array<double, 3>& moves)
{
    RigLook look;
    look.count = 3;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const QPointF at(100.0 * static_cast<double>(i) + moves[i], 0);
        look.sprites[i] = { .first = at, .last = at + QPointF(50, 50), .key = 1, .area = QRectF(at, QSizeF(50, 50)) };
    }
    return look;
}

// A sprite past its limit is painted again with those more than halfway there, which
// would otherwise each wake the pet a moment later; those less than halfway wait.
TEST(RepaintGate, SpritesHalfwayToTheirLimitArePaintedWithOneBeyondIt)
{
    RepaintGate gate;
    gate.fit(100, 10);
    const Pose pose;
    const auto decide = [&](const std::array<double, 3>& moves) {
        return gate.decide(pose, {}, {}, lookMovedBy(moves), 0.1, QPointF(0, 0), 0, false);
    };
    ASSERT_TRUE(decide({ 0, 0, 0 }).whole) << "the first look paints the whole pet";
    gate.shownWhole();

    EXPECT_TRUE(decide({ 0.4, 0.6, 0.3 }).area.isEmpty()) << "nothing has moved a point yet";
    const RepaintGate::Decision decision = decide({ 0.7, 1.2, 0.4 });
    EXPECT_FALSE(decision.whole);
    EXPECT_TRUE(decision.area.contains(QRectF(100, 0, 50, 50))) << "the sprite beyond its limit";
    EXPECT_TRUE(decision.area.contains(QRectF(0, 0, 50, 50))) << "the one halfway there comes along";
    EXPECT_FALSE(decision.area.intersects(QRectF(200.5, 0, 50, 50))) << "the one less than halfway waits";

    // The ones painted count as shown where they were painted.
    EXPECT_TRUE(decide({ 0.9, 1.4, 0.45 }).area.isEmpty());
}

// A pet whose eye alone reads the lids, whose mouth alone its shape, and whose body reads its
// stretch: a blink or a glance repaints the eye's area as it was and as it is, a mouth the
// mouth's, a new mouth motif too, a stretch or a motif beyond the face the whole pet, and
// the pupils only once the eyes tell where they draw.
// A face change alone leaves what lies under the face as it was; with a paw that moved, not.
TEST(RepaintGate, AFaceChangeRepaintsTheFacesAreaAlone)
{
    RigLook look;
    look.drawn.set(indexOf(Channel::eyeCloseLeft));
    look.drawn.set(indexOf(Channel::bodyStretch));
    look.face.set(indexOf(Channel::eyeCloseLeft));
    look.face.set(indexOf(Channel::mouthShape));
    look.drawn.set(indexOf(Channel::mouthShape));
    look.toldCount = 2;
    look.told[0] = { .read = ChannelSet().set(indexOf(Channel::eyeCloseLeft)), .eye = true, .area = QRectF(40, 30, 20, 10) };
    look.told[1] = { .read = ChannelSet().set(indexOf(Channel::mouthShape)), .area = QRectF(45, 60, 10, 5) };
    look.count = 1;
    look.sprites[0] = { .first = QPointF(0, 80), .last = QPointF(20, 100), .key = 1, .area = QRectF(0, 80, 20, 20) };
    RepaintGate gate;
    gate.fit(100, 10);
    Pose pose;
    const auto decide = [&](QPointF pupil = {}) {
        return gate.decide(pose, pupil, pupil, look, 0.05, QPointF(0, 0), 0, false);
    };
    ASSERT_TRUE(decide().whole);
    gate.shownWhole();

    pose.set(Channel::eyeCloseLeft, 0.04);
    EXPECT_TRUE(decide().area.isEmpty()) << "a lid moved by less than a point";
    pose.set(Channel::eyeCloseLeft, 1);
    look.told[0].area = QRectF(40, 32, 22, 10);
    RepaintGate::Decision blink = decide();
    EXPECT_FALSE(blink.whole);
    EXPECT_TRUE(blink.face && blink.faceAlone());
    EXPECT_EQ(blink.area, QRectF(40, 30, 22, 12)) << "the eye's area before and after, not the mouth's";
    EXPECT_TRUE(decide().area.isEmpty()) << "the blink counts as shown";

    const RepaintGate::Decision glance = decide(QPointF(0.5, 0));
    EXPECT_TRUE(glance.face && !glance.whole);
    EXPECT_EQ(glance.area, QRectF(40, 32, 22, 10));
    pose.set(Channel::mouthShape, 0.5);
    EXPECT_EQ(decide(QPointF(0.5, 0)).area, QRectF(45, 60, 10, 5)) << "the mouth alone";
    pose.set(Channel::mouthShape, 1);
    look.sprites[0].first += QPointF(2, 0);
    look.sprites[0].area.translate(2, 0);
    const RepaintGate::Decision withPaw = decide(QPointF(0.5, 0));
    EXPECT_TRUE(withPaw.face && !withPaw.faceAlone() && !withPaw.whole);
    EXPECT_EQ(withPaw.faceArea, QRectF(45, 60, 10, 5)) << "the mouth";
    EXPECT_EQ(withPaw.spriteArea, QRectF(0, 80, 22, 20)) << "the paw where it was and is";
    EXPECT_EQ(withPaw.area, QRectF(0, 60, 55, 40));
    look.eyesTell = false;
    EXPECT_TRUE(decide(QPointF(-0.5, 0)).whole) << "eyes that do not tell their reach";
    gate.shownWhole();
    look.eyesTell = true;

    pose.set(Channel::bodyStretch, 0.2);
    EXPECT_TRUE(decide(QPointF(-0.5, 0)).whole) << "the body's stretch";
    gate.shownWhole();
    pose.setMotif(Channel::mouthShape, 3);
    const RepaintGate::Decision newMouth = decide(QPointF(-0.5, 0));
    EXPECT_TRUE(newMouth.faceAlone() && !newMouth.whole) << "a new motif the mouth alone reads";
    EXPECT_EQ(newMouth.area, QRectF(45, 60, 10, 5));
    EXPECT_TRUE(decide(QPointF(-0.5, 0)).area.isEmpty()) << "the motif counts as shown";
    pose.setMotif(Channel::bodyStretch, 3);
    EXPECT_TRUE(decide(QPointF(-0.5, 0)).whole) << "a new motif beyond the face";
    gate.shownWhole();
    look.face.reset(indexOf(Channel::mouthShape));
    EXPECT_TRUE(decide(QPointF(-0.5, 0)).whole) << "the mouth's shape read beyond the face";
}

// A pet of 100 points with no sprites, whose pose never changes: only its place and turn.
class RepaintGateTest : public testing::Test {
protected:
    static constexpr double size = 100;

    void SetUp() override { m_gate.fit(size, 10); }

    bool whole(QPointF place, double tiltDeg, double dt = 0.02)
    {
        return m_gate.decide(m_pose, {}, {}, m_look, dt, place, tiltDeg, false).whole;
    }

    RepaintGate m_gate;
    Pose m_pose;
    RigLook m_look;
};

// A place or a turn that moved less than a device pixel is not painted again; one pixel
// more is, at any pixel ratio.
TEST_F(RepaintGateTest, ThePlaceAndTurnRepaintFromADevicePixelOn)
{
    // The turn that moves the square's corner, size / sqrt 2 from its centre, by a point.
    const double pointDeg = 180 / std::numbers::pi / (size / std::numbers::sqrt2);
    struct Case {
        double ratio;
        QPointF place;
        double tiltDeg;
        bool whole;
    };
    const Case cases[] = {
        { 1, { 300.9, 200 }, 0, false },
        { 1, { 301.1, 200 }, 0, true },
        { 1, { 300, 199.1 }, 0, false },
        { 1, { 300, 198.9 }, 0, true },
        { 2, { 300.45, 200 }, 0, false },
        { 2, { 300.55, 200 }, 0, true },
        { 1, { 300, 200 }, 0.9 * pointDeg, false },
        { 1, { 300, 200 }, -1.1 * pointDeg, true },
        { 2, { 300, 200 }, 0.55 * pointDeg, true },
    };
    for (const Case& c : cases) {
        RepaintGate gate;
        gate.fit(size, 10);
        gate.setPixelRatio(c.ratio);
        ASSERT_TRUE(gate.decide(m_pose, {}, {}, m_look, 0, { 300, 200 }, 0, false).whole);
        gate.shownWhole();
        EXPECT_EQ(gate.decide(m_pose, {}, {}, m_look, 0.02, c.place, c.tiltDeg, false).whole, c.whole)
            << c.ratio << " " << c.place.x() << "," << c.place.y() << " " << c.tiltDeg;
    }
}

// A pet that only moved, its sprites with it, changed nothing drawn of it: the decision says
// so and leaves what counts as shown to the caller; a sprite that moved on the pet, a channel
// or a turn make it a whole repaint as before.
TEST(RepaintGate, APetThatOnlyMovedIsToldApart)
{
    RigLook look = lookMovedBy({ 0, 0, 0 });
    look.drawn.set(indexOf(Channel::bodyStretch));
    Pose pose;
    RepaintGate gate;
    gate.fit(100, 10);
    const auto decide = [&](QPointF place, double tiltDeg = 0) {
        RigLook moved = look;
        for (int i = 0; i < moved.count; ++i) {
            RigLook::Sprite& sprite = moved.sprites[static_cast<std::size_t>(i)];
            sprite.first += place;
            sprite.last += place;
            sprite.area.translate(place);
        }
        return gate.decide(pose, {}, {}, moved, 0.02, place, tiltDeg, false);
    };
    ASSERT_TRUE(decide({ 0, 0 }).whole);
    gate.shownWhole();

    RepaintGate::Decision decision = decide({ 5, -3 });
    EXPECT_TRUE(decision.whole);
    EXPECT_TRUE(decision.placeAlone);
    EXPECT_TRUE(decide({ 9, -3 }).placeAlone) << "nothing counts as shown until the caller says";
    gate.shownPlace();
    EXPECT_FALSE(decide({ 9.5, -3 }).whole) << "the place as laid down";

    look.sprites[1].first.rx() += 2;
    decision = decide({ 12, -3 });
    EXPECT_TRUE(decision.whole);
    EXPECT_FALSE(decision.placeAlone) << "a sprite moved on the pet";
    gate.shownWhole();
    pose.set(Channel::bodyStretch, 0.5);
    EXPECT_FALSE(decide({ 14, -3 }).placeAlone) << "its stretch";
    gate.shownWhole();
    EXPECT_FALSE(decide({ 16, -3 }, 5).placeAlone) << "its turn";
}

// The axis of the body's stretch turns nothing of a body that is not stretched, nor when it
// flips half a turn; of one stretched by a half, a turn by a fiftieth of a radian moves it as
// much as a stretch by a fiftieth, which moves the outline of a pet 100 points large by a
// point, however small its eyes: a squash settling back is painted as it goes.
TEST(RepaintGate, TheStretchsAxisCountsAsFarAsTheBodyIsStretched)
{
    RigLook look;
    look.drawn.set(indexOf(Channel::bodyStretch));
    look.drawn.set(indexOf(Channel::bodyStretchAxis));
    Pose pose;
    RepaintGate gate;
    gate.fit(100, 10);
    const auto whole = [&] { return gate.decide(pose, {}, {}, look, 0.02, {}, 0, false).whole; };
    ASSERT_TRUE(whole());
    gate.shownWhole();
    pose.set(Channel::bodyStretchAxis, 1.5);
    EXPECT_FALSE(whole()) << "not stretched";

    pose.set(Channel::bodyStretch, 0.5);
    ASSERT_TRUE(whole());
    gate.shownWhole();
    pose.set(Channel::bodyStretchAxis, 1.5 - std::numbers::pi);
    EXPECT_FALSE(whole()) << "the same axis";
    pose.set(Channel::bodyStretchAxis, 1.5 + 0.018);
    EXPECT_FALSE(whole()) << "a little less than a fiftieth";
    pose.set(Channel::bodyStretchAxis, 1.5 - 0.022);
    EXPECT_TRUE(whole()) << "a little more";

    gate.shownWhole();
    pose.set(Channel::bodyStretch, 0.5 - 0.015);
    EXPECT_FALSE(whole()) << "the outline moved less than a point";
    pose.set(Channel::bodyStretch, 0.5 - 0.025);
    EXPECT_TRUE(whole()) << "the outline moved a point";
}

// A walk is stepped when it reaches its next pixel: at 20 points a second, a twentieth of
// a second after the last one shown, not at the display's rate.
TEST_F(RepaintGateTest, AWalkIsDueAtItsNextPixel)
{
    ASSERT_TRUE(whole({ 300, 200 }, 0));
    m_gate.shownWhole();
    EXPECT_FALSE(whole({ 300.2, 200 }, 0, 0.01));
    EXPECT_FALSE(whole({ 300.4, 200 }, 0, 0.01));
    EXPECT_NEAR(m_gate.dueInS(1), 0.03, 1e-9);
    EXPECT_EQ(m_gate.dueInS(0.02), 0.02) << "no later than asked";
}

}
}
