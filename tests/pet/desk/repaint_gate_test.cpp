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
        return gate.decide(pose, {}, {}, lookMovedBy(moves), 0, 0.1, QPointF(0, 0), 0, false);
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

// A pet of 100 points with no sprites, whose pose never changes: only its place and turn.
class RepaintGateTest : public testing::Test {
protected:
    static constexpr double size = 100;

    void SetUp() override { m_gate.fit(size, 10); }

    bool whole(QPointF place, double tiltDeg, double dt = 0.02)
    {
        return m_gate.decide(m_pose, {}, {}, m_look, 0, dt, place, tiltDeg, false).whole;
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
        ASSERT_TRUE(gate.decide(m_pose, {}, {}, m_look, 0, 0, { 300, 200 }, 0, false).whole);
        gate.shownWhole();
        EXPECT_EQ(gate.decide(m_pose, {}, {}, m_look, 0, 0.02, c.place, c.tiltDeg, false).whole, c.whole)
            << c.ratio << " " << c.place.x() << "," << c.place.y() << " " << c.tiltDeg;
    }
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
