/*
 * Checks the arms first as geometry, then as painted pixels. ArmsPart::place turns a spec, the
 * body circle, a side, a swing and a lift into shoulder, elbow and hand, while at, normal and
 * tubeInto work on the curve through such points. These are called directly with round numbers
 * that can be followed by hand. The paint tests go through a small face that points at the
 * fixture's own spec, and compare pictures taken before and after a pose channel changes.
 */
#include "pet/rig/procedural/arms_part.h"
#include "pet/style/style_parts.h"
#include "tests/pet/rig/procedural/limb_face.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

using limbtest::expectNear;

constexpr double pi = std::numbers::pi;
constexpr BodyCircle body { QPointF(100, 100), 50 };
// Shoulders level with the centre on the circle; arms one radius long, hanging down.
constexpr ArmSpec levelArms { .shoulderAngle = 0, .shoulder = 1, .length = 1, .restAngle = pi / 2 };

// How far the elbow is pulled off the straight line from shoulder to hand; zero would be a
// straight arm.
double distanceToChordMiddle(const ArmsPart::Arm& arm)
{
    const QPointF d = arm.elbow - (arm.shoulder + arm.hand) / 2;
    return std::hypot(d.x(), d.y());
}

TEST(ArmsPartTest, CurvePointAndNormal)
{
    const QPointF p0(0, 0);
    const QPointF p1(10, 20);
    const QPointF p2(30, 0);
    expectNear(ArmsPart::at(p0, p1, p2, 0), p0);
    expectNear(ArmsPart::at(p0, p1, p2, 1), p2);
    // The middle weighs the points by 1/4, 1/2 and 1/4: x is 0 + 5 + 7.5 and y is 0 + 10 + 0. The
    // curve bends towards p1 without reaching it.
    expectNear(ArmsPart::at(p0, p1, p2, 0.5), QPointF(12.5, 10));
    // A level line: the normal is a quarter turn of its direction, y down.
    expectNear(ArmsPart::normal(QPointF(0, 0), QPointF(5, 0), QPointF(10, 0), 0.3), QPointF(0, 1));
    expectNear(ArmsPart::normal(QPointF(0, 0), QPointF(0, 5), QPointF(0, 10), 0.7), QPointF(-1, 0));
    // A curve that does not move has no normal.
    expectNear(ArmsPart::normal(p1, p1, p1, 0.5), QPointF(0, 0));
}

TEST(ArmsPartTest, ShouldersAndHandsFromTheSpec)
{
    struct Case {
        Side side;
        double swing;
        double lift;
        QPointF shoulder;
        QPointF hand;
    };
    // The left shoulder lies one radius out, at 100 - 50 = 50. A swing is taken off the rest
    // angle, so pi/2 - pi/2 = 0 points the arm straight outward and the hand lands at 50 - 50 = 0.
    const Case cases[] = {
        { Side::left, 0, 0, { 50, 100 }, { 50, 150 } },
        { Side::right, 0, 0, { 150, 100 }, { 150, 150 } },
        // A quarter-turn swing raises the arm level, outward on both sides.
        { Side::left, pi / 2, 0, { 50, 100 }, { 0, 100 } },
        { Side::right, pi / 2, 0, { 150, 100 }, { 200, 100 } },
        // One unit of the shoulder channel lifts the shoulder by 0.24 radii, hand along.
        { Side::right, 0, 1, { 150, 88 }, { 150, 138 } },
    };
    for (const Case& c : cases) {
        const ArmsPart::Arm arm = ArmsPart::place(levelArms, body, c.side, c.swing, c.lift);
        expectNear(arm.shoulder, c.shoulder);
        expectNear(arm.hand, c.hand);
    }
    // Half a turn measures the shoulder straight down, 0.5 below the centre.
    const ArmSpec low { .shoulderAngle = 0.5, .shoulder = 0.5, .length = 1, .restAngle = 0 };
    expectNear(ArmsPart::place(low, body, Side::left, 0, 0).shoulder, QPointF(100, 125));
}

TEST(ArmsPartTest, SidesAreMirrorImagesAndOppositeSwingsMoveApart)
{
    const ArmSpec spec { .shoulderAngle = 0.12, .shoulder = 0.9, .length = 0.55, .restAngle = 0.9 };
    for (const double swing : { -0.8, 0.0, 0.4, 1.5 }) {
        const ArmsPart::Arm left = ArmsPart::place(spec, body, Side::left, swing, 0.3);
        const ArmsPart::Arm right = ArmsPart::place(spec, body, Side::right, swing, 0.3);
        for (const auto& [l, r] : { std::pair { left.shoulder, right.shoulder }, std::pair { left.elbow, right.elbow },
                 std::pair { left.hand, right.hand } }) {
            // Mirrored about the centre at x = 100, each pair of x values adds up to 200.
            EXPECT_NEAR(l.x() + r.x(), 200, 1e-9) << swing;
            EXPECT_NEAR(l.y(), r.y(), 1e-9) << swing;
        }
    }
    // 0.4 raises the left hand; -0.4 lowers the right one below its rest.
    const double rest = ArmsPart::place(spec, body, Side::left, 0, 0).hand.y();
    // y grows downward, so a raised hand has the smaller y.
    EXPECT_LT(ArmsPart::place(spec, body, Side::left, 0.4, 0).hand.y(), rest);
    EXPECT_GT(ArmsPart::place(spec, body, Side::right, -0.4, 0).hand.y(), rest);
}

TEST(ArmsPartTest, ElbowBendGrowsWithTheSwingAndSaturatesAtOne)
{
    struct Case {
        double swing;
        double pull; // shares of the arm's length
    };
    // The pull is 0.22 * (0.35 + 0.65 * |swing|), with |swing| held at 1. For an arm of 50, rest
    // gives 3.85, a swing of 0.5 either way gives 7.425, and 1 or more gives 11.
    const Case cases[] = {
        { 0, 0.22 * 0.35 },
        { 0.5, 0.22 * (0.35 + 0.65 * 0.5) },
        { -0.5, 0.22 * (0.35 + 0.65 * 0.5) },
        { 1, 0.22 },
        { 2.5, 0.22 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(distanceToChordMiddle(ArmsPart::place(levelArms, body, Side::left, c.swing, 0)), c.pull * 50, 1e-9)
            << c.swing;
}

TEST(ArmsPartTest, TubeRunsOutAlongOneSideAndBackAlongTheOther)
{
    QPainterPath tube;
    // Ten steps make 11 points a side; 8 and 6 are half widths at the two ends, so the tube is 16
    // across at its start and 12 at its end.
    ArmsPart::tubeInto(tube, QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), 10, 8, 6);
    ASSERT_EQ(tube.elementCount(), 23); // 11 out, 11 back, and the close
    expectNear(tube.elementAt(0), QPointF(0, 8));
    expectNear(tube.elementAt(10), QPointF(100, 6));
    expectNear(tube.elementAt(11), QPointF(100, -6));
    expectNear(tube.elementAt(21), QPointF(0, -8));
    EXPECT_DOUBLE_EQ(tube.boundingRect().height(), 16);
}

class ArmsPaintTest : public testing::Test {
protected:
    // The face keeps only a pointer, so m_spec is declared before m_face and outlives it.
    ArmsPaintTest() { m_face.spec.arms = &m_spec; }

    ArmSpec m_spec { .shoulderAngle = 0.12, .shoulder = 0.9, .length = 0.55, .restAngle = 0.9 };
    limbtest::SmallFace m_face;
    ArmsPart m_arms;
};

TEST_F(ArmsPaintTest, NothingWithoutAnArmSpec)
{
    m_face.spec.arms = nullptr;
    // Both channels are set so that the missing spec alone can explain the empty picture.
    m_face.pose.set(Channel::armLeft, 1);
    m_face.pose.set(Channel::shoulder, 1);
    EXPECT_EQ(facetest::countUnlike(m_face.paint(m_arms), 0u), 0);
    EXPECT_EQ(m_face.depthAfter, 1);
}

TEST_F(ArmsPaintTest, ArmsAtRestAreMirroredAboutTheBody)
{
    const QImage image = m_face.paint(m_arms);
    // An empty picture is its own mirror image, so some ink is required first.
    EXPECT_GT(limbtest::inkIn(image, true), 100);
    EXPECT_LE(limbtest::silhouetteMismatch(image, 120), 4);
    EXPECT_EQ(m_face.depthAfter, 1);
}

TEST_F(ArmsPaintTest, EachArmChannelMovesOnlyItsArm)
{
    const QImage rest = m_face.paint(m_arms);
    m_face.pose.set(Channel::armLeft, 1.2);
    const QImage raised = m_face.paint(m_arms);
    EXPECT_GT(facetest::countUnlike(raised, 0u, QRect(0, 0, 120, 240)), 0);
    EXPECT_NE(raised.copy(0, 0, 120, 240), rest.copy(0, 0, 120, 240));
    EXPECT_EQ(raised.copy(120, 0, 120, 240), rest.copy(120, 0, 120, 240));
    // The shoulder channel moves both.
    m_face.pose.set(Channel::armLeft, 0);
    // The left arm went back to rest above, so a change on either half now comes from the shoulder
    // alone.
    m_face.pose.set(Channel::shoulder, 1);
    const QImage lifted = m_face.paint(m_arms);
    EXPECT_NE(lifted.copy(0, 0, 120, 240), rest.copy(0, 0, 120, 240));
    EXPECT_NE(lifted.copy(120, 0, 120, 240), rest.copy(120, 0, 120, 240));
}

TEST_F(ArmsPaintTest, FaceColourAsStoredAndBadChannelsReadAsRest)
{
    const QImage rest = m_face.paint(m_arms);
    m_face.pose.set(Channel::armLeft, std::nan(""));
    m_face.pose.set(Channel::shoulder, INFINITY);
    EXPECT_EQ(m_face.paint(m_arms), rest);
    // A transparent face colour leaves the arms unseen.
    m_face.config.faceColor = 0x003366CC;
    // The bad channels are still set, but they read as rest, where the arms do leave ink; only the
    // colour can empty the picture.
    EXPECT_EQ(facetest::countUnlike(m_face.paint(m_arms), 0u), 0);
}

TEST(ArmsPartChannelsTest, ReadsBothArmsAndTheShoulder)
{
    EXPECT_EQ(ArmsPart().channels(), test::channelSetOf({ Channel::armLeft, Channel::armRight, Channel::shoulder }));
    EXPECT_EQ(ArmsPart().layer(), PartLayer::body);
}

}
}
