#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/ears_part.h"
#include "pet/rig/procedural/legs_part.h"
#include "pet/rig/procedural/tail_part.h"
#include "pet/style/body_outline.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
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
constexpr LegSpec legs { .hipX = 0.4, .hipY = 0.8, .length = 0.5, .thickness = 0.16, .foot = 0.2 };
constexpr TailSpec tail {
    .rootAngle = 0, .rootDistance = 1, .length = 1, .thickness = 0.2, .tipRatio = 0.5, .restAngle = 0, .curl = 0.2
};

double bowOf(QPointF from, QPointF pull, QPointF to)
{
    const QPointF d = pull - (from + to) / 2;
    return std::hypot(d.x(), d.y());
}

double directionOf(QPointF from, QPointF to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x());
}

TEST(LegsPartTest, HipsAndFeetFromTheSpec)
{
    struct Case {
        Side side;
        double swing;
        QPointF hip;
        QPointF foot;
    };
    const Case cases[] = {
        // Straight down from the hips at rest.
        { Side::left, 0, { 80, 140 }, { 80, 165 } },
        { Side::right, 0, { 120, 140 }, { 120, 165 } },
        // A quarter turn swings the foot level and outward on either side.
        { Side::left, pi / 2, { 80, 140 }, { 55, 140 } },
        { Side::right, pi / 2, { 120, 140 }, { 145, 140 } },
    };
    for (const Case& c : cases) {
        const LegsPart::Leg leg = LegsPart::place(legs, body, c.side, c.swing);
        expectNear(leg.hip, c.hip);
        expectNear(leg.foot, c.foot);
    }
}

TEST(LegsPartTest, EqualSwingsMoveBothFeetOutwardAlikeAndKneesSaturate)
{
    const LegsPart::Leg left = LegsPart::place(legs, body, Side::left, 0.3);
    const LegsPart::Leg right = LegsPart::place(legs, body, Side::right, 0.3);
    EXPECT_LT(left.foot.x(), left.hip.x());
    EXPECT_GT(right.foot.x(), right.hip.x());
    EXPECT_NEAR(left.foot.x() + right.foot.x(), 200, 1e-9);
    EXPECT_NEAR(left.knee.x() + right.knee.x(), 200, 1e-9);
    EXPECT_NEAR(left.foot.y(), right.foot.y(), 1e-9);
    const double length = 25;
    for (const auto& [swing, pull] : { std::pair { 0.0, 0.18 * 0.3 }, std::pair { 0.5, 0.18 * 0.65 },
             std::pair { 1.0, 0.18 }, std::pair { -3.0, 0.18 } }) {
        const LegsPart::Leg leg = LegsPart::place(legs, body, Side::right, swing);
        EXPECT_NEAR(bowOf(leg.hip, leg.knee, leg.foot), pull * length, 1e-9) << swing;
    }
}

TEST(EarsPartTest, EarsSitOnTheSkullAndStandWithTheirChannel)
{
    // The base corners on a circle of 0.74 radii, 0.32 and 0.92 rad from straight up.
    const EarsPart::Ear right = EarsPart::place(body, Side::right, 0);
    expectNear(right.inner, QPointF(100 + 37 * std::sin(0.32), 100 - 37 * std::cos(0.32)));
    expectNear(right.outer, QPointF(100 + 37 * std::sin(0.92), 100 - 37 * std::cos(0.92)));
    const QPointF middle = (right.inner + right.outer) / 2;
    expectNear(right.tip, middle + QPointF(14 * std::sin(0.62), -14 * std::cos(0.62)));

    for (const double raise : { -1.0, 0.0, 0.62, 1.3 }) {
        const EarsPart::Ear left = EarsPart::place(body, Side::left, raise);
        const EarsPart::Ear mirrored = EarsPart::place(body, Side::right, raise);
        EXPECT_NEAR(left.tip.x() + mirrored.tip.x(), 200, 1e-9) << raise;
        EXPECT_NEAR(left.tip.y(), mirrored.tip.y(), 1e-9) << raise;
    }
    // 0.62 stands the ear straight up over the middle of its base; below 0 it flops outward.
    const EarsPart::Ear up = EarsPart::place(body, Side::left, 0.62);
    EXPECT_NEAR(up.tip.x(), (up.inner.x() + up.outer.x()) / 2, 1e-9);
    EXPECT_LT(EarsPart::place(body, Side::left, -0.5).tip.x(), EarsPart::place(body, Side::left, 0).tip.x());
    // It flops no further than 0.8 rad from straight up: further, its tip sank behind the
    // skull and the ear looked folded.
    EXPECT_EQ(EarsPart::place(body, Side::left, -3), EarsPart::place(body, Side::left, 0.62 - 0.8));
}

TEST(TailPartTest, TailTurnsWithItsChannelAndBowsUpToOneUnit)
{
    struct Case {
        double wag;
        double direction;
        double bow; // shares of the length
    };
    const Case cases[] = {
        { 0, 0, 0.2 },
        { 0.5, -0.5, 0.2 * 1.225 },
        { 1, -1, 0.2 * 1.45 },
        // Two turns its tip to within 1.2 radii of the body's centre: it stops there, at
        // (50 + 50 cos d)^2 + (50 sin d)^2 = 60^2.
        { 2, -std::acos(-0.28), 0.2 * 1.45 },
        { -1, 1, 0.2 * 0.55 },
    };
    for (const Case& c : cases) {
        const TailPart::Tail placed = TailPart::place(tail, body, c.wag);
        expectNear(placed.root, QPointF(150, 100));
        EXPECT_NEAR(directionOf(placed.root, placed.tip), c.direction, 1e-4) << c.wag;
        EXPECT_NEAR(std::hypot(placed.tip.x() - 150, placed.tip.y() - 100), 50, 1e-9);
        EXPECT_NEAR(bowOf(placed.root, placed.bow, placed.tip), c.bow * 50, 1e-9) << c.wag;
    }
    // Half a turn of root angle puts the root on the left.
    const TailSpec left { .rootAngle = 1, .rootDistance = 0.5, .length = 1, .restAngle = pi };
    expectNear(TailPart::place(left, body, 0).root, QPointF(75, 100));
}

class LimbPaintTest : public testing::Test {
protected:
    limbtest::SmallFace m_face;
    LegsPart m_legs;
    EarsPart m_ears;
    TailPart m_tail;
};

TEST_F(LimbPaintTest, NothingWithoutTheirSpecs)
{
    for (const Channel channel : { Channel::legLeft, Channel::legRight, Channel::earLeft, Channel::earRight, Channel::tail })
        m_face.pose.set(channel, 0.7);
    EXPECT_EQ(facetest::countUnlike(m_face.paint(m_legs, m_ears, m_tail), 0u), 0);
    EXPECT_EQ(m_face.depthAfter, 1);
}

TEST_F(LimbPaintTest, LegsAndEarsAtRestAreMirroredAndEachChannelMovesItsSide)
{
    constexpr EarSpec ears;
    struct Case {
        const PartRenderer* part;
        Channel left;
        Channel right;
    };
    m_face.spec.legs = &legs;
    m_face.spec.ears = &ears;
    for (const Case& c : { Case { &m_legs, Channel::legLeft, Channel::legRight },
             Case { &m_ears, Channel::earLeft, Channel::earRight } }) {
        m_face.pose.clear();
        const QImage rest = m_face.paint(*c.part);
        EXPECT_GT(limbtest::inkIn(rest, false), 20);
        EXPECT_LE(limbtest::silhouetteMismatch(rest, 120), 4);
        m_face.pose.set(c.right, 0.5);
        const QImage moved = m_face.paint(*c.part);
        EXPECT_EQ(moved.copy(0, 0, 120, 240), rest.copy(0, 0, 120, 240));
        EXPECT_NE(moved.copy(120, 0, 120, 240), rest.copy(120, 0, 120, 240));
        m_face.pose.set(c.left, 0.5);
        EXPECT_LE(limbtest::silhouetteMismatch(m_face.paint(*c.part), 120), 4);
    }
}

TEST_F(LimbPaintTest, TailRimOnlyWithAnOutline)
{
    constexpr Argb rim = 0xFFFF0000;
    m_face.config.rimColor = rim;
    TailSpec plain = tail;
    m_face.spec.tail = &plain;
    const auto rimPixels = [&] {
        const QImage image = m_face.paint(m_tail);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += redOf(image.pixel(x, y)) > 200 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(rimPixels(), 0);
    EXPECT_GT(facetest::countUnlike(m_face.paint(m_tail), 0u), 100);
    // A rim of 0.04 radii (1.6 px here) straddles the edge, half of it showing.
    plain.outline = 0.02;
    EXPECT_GT(rimPixels(), 20);
    // The tail channel moves it.
    const QImage rest = m_face.paint(m_tail);
    m_face.pose.set(Channel::tail, 0.8);
    EXPECT_NE(m_face.paint(m_tail), rest);
}

// Limbs lie behind the plain body, which covers their roots. The body is its shape's
// outline scaled to the body circle, so a narrow shape (a drop's round end is three
// quarters of the circle) would leave limbs rooted on the circle hanging apart from it.
TEST(LimbRootsTest, EveryStyleRootsItsLimbsInsideItsBody)
{
    // Both corners of the flat root of a tube leaving `root` toward `pull`.
    const auto inside = [](const EyeStyleSpec& spec, QPointF root, QPointF pull, double halfWidth) {
        const QPointF way = pull - root;
        const double length = std::hypot(way.x(), way.y());
        const QPointF across = length > 0 ? QPointF(-way.y(), way.x()) / length * halfWidth : QPointF();
        for (const QPointF corner : { root + across, root - across }) {
            const QPointF d = corner - body.centre;
            // The outline's angle runs clockwise from the top.
            const double edge = BodyOutline::radius(spec.bodyShape, std::atan2(d.x(), -d.y())) * body.radius;
            if (std::hypot(d.x(), d.y()) > edge)
                return false;
        }
        return true;
    };
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (spec.texture)
            continue;
        for (const Side side : { Side::left, Side::right }) {
            if (spec.legs) {
                const LegsPart::Leg leg = LegsPart::place(*spec.legs, body, side, 0);
                EXPECT_TRUE(inside(spec, leg.hip, leg.knee, body.radius * spec.legs->thickness / 2))
                    << styleId(style) << " legs";
            }
            if (spec.arms) {
                const ArmsPart::Arm arm = ArmsPart::place(*spec.arms, body, side, 0, 0);
                EXPECT_TRUE(inside(spec, arm.shoulder, arm.elbow, body.radius * ArmsPart::shoulderHalfWidth))
                    << styleId(style) << " arms";
            }
        }
        if (spec.tail) {
            const TailPart::Tail placed = TailPart::place(*spec.tail, body, 0);
            EXPECT_TRUE(inside(spec, placed.root, placed.bow, body.radius * spec.tail->thickness / 2))
                << styleId(style) << " tail";
        }
    }
}

// A tail lies behind the body: swung in behind it, only a dark slab of its curve showed.
TEST(LimbRootsTest, SwungTailsKeepTheirTipsClearOfTheBody)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const TailSpec* tail = styleSpec(style).tail;
        if (tail == nullptr)
            continue;
        for (double wag = -2; wag <= 2; wag += 0.25) {
            const QPointF tip = TailPart::place(*tail, body, wag).tip;
            EXPECT_GE(std::hypot(tip.x() - body.centre.x(), tip.y() - body.centre.y()), 1.19 * body.radius)
                << styleId(style) << " wag " << wag;
        }
    }
}

// Arms lie behind the body: a raised arm whose hand stayed within the body's outline
// would vanish, its hand stuck to the side of the head.
TEST(LimbRootsTest, RaisedArmsHoldTheirHandsClearOfTheBody)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (!spec.arms || spec.texture)
            continue;
        const ArmsPart::Arm arm = ArmsPart::place(*spec.arms, body, Side::right, 2.3, 0);
        const QPointF d = arm.hand - body.centre;
        const double edge = BodyOutline::radius(spec.bodyShape, std::atan2(d.x(), -d.y())) * body.radius;
        EXPECT_GT(std::hypot(d.x(), d.y()) - ArmsPart::handRadius * body.radius, edge) << styleId(style);
    }
}

// The cat body's ears stand still: with moving ears on top they would show twice.
TEST(LimbRootsTest, StylesWithMovingEarsHaveBodiesWithoutEars)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        if (styleSpec(style).ears) {
            EXPECT_NE(styleSpec(style).bodyShape, BodyShape::cat) << styleId(style);
        }
    }
}

TEST(LimbChannelsTest, EachReadsItsOwnChannels)
{
    EXPECT_EQ(LegsPart().channels(), test::channelSetOf({ Channel::legLeft, Channel::legRight }));
    EXPECT_EQ(EarsPart().channels(), test::channelSetOf({ Channel::earLeft, Channel::earRight }));
    EXPECT_EQ(TailPart().channels(), test::channelSetOf({ Channel::tail }));
}

}
}
