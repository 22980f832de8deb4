/*
 * Checks the hands:: geometry on its way from spec to points: poseFor turns a spec and a channel
 * value into angle, curl, pinch, scale and flip, edgeInto expresses the body's edge relative to a
 * hand's root, and placeInto turns a layout into the outline's points followed by the root points.
 * The order of that list matters, because the tests reach root points by index from boundarySize
 * onward. Expected values are mostly worked out by hand, with angles in radians and edges as along
 * and across distances.
 */
#include "pet/rig/procedural/hand_layout.h"
#include "pet/style/style_parts.h"
#include "tests/pet/rig/procedural/limb_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace pemmo {
namespace {

using limbtest::expectNear;

constexpr double pi = std::numbers::pi;

// The raised angle of -1.1 is larger in size than the 1.0 from which a hand is fully upright, so
// uprightOf gives 1 for this spec and the blends below come down to their upright share.
HandSpec raisingHand()
{
    return { .restAngle = 1.2, .raisedAngle = -1.1, .flip = 0, .curl = 2, .restScale = 0.6, .pinch = 0.4 };
}

std::vector<QPointF> placed(const HandLayout& layout)
{
    std::vector<QPointF> out;
    std::vector<QPointF> scratch;
    hands::placeInto(out, scratch, layout);
    return out;
}

TEST(HandLayoutTest, MittenOutlineAndItsRootLine)
{
    // Three joined pieces of ten steps each make points 0 to 30, which is why the joins fall on
    // every tenth.
    const auto& boundary = hands::boundary();
    expectNear(boundary[0], QPointF(0, -8));
    // The segments' joins are sampled exactly.
    expectNear(boundary[10], QPointF(44, -8));
    expectNear(boundary[20], QPointF(33, 16));
    expectNear(boundary[30], QPointF(0, 9));
    const auto& source = hands::source();
    // The root line goes back from y = 9 to y = -8 in six equal steps of 17 / 6 = 2.8333 and holds
    // the five points between the ends. The custom shape below does the same from 6 to -6 in steps
    // of 2.
    const double rootYs[] = { 6.1667, 3.3333, 0.5, -2.3333, -5.1667 };
    for (int i = 0; i < hands::rootPoints; ++i) {
        EXPECT_EQ(source[hands::boundarySize + i].x(), 0);
        EXPECT_NEAR(source[hands::boundarySize + i].y(), rootYs[i], 1e-4);
    }
    std::vector<QPointF> custom;
    hands::sourceInto(custom, std::vector<QPointF> { { 0, -6 }, { 30, 0 }, { 0, 6 } });
    ASSERT_EQ(custom.size(), 8u);
    expectNear(custom[3], QPointF(0, 4));
    expectNear(custom[7], QPointF(0, -4));
}

TEST(HandLayoutTest, EaseAndUpright)
{
    // The curve is 6x^5 - 15x^4 + 10x^3, held at 0 and 1 outside that range: 0.25 gives 0.00586 -
    // 0.05859 + 0.15625 = 0.10352.
    for (const auto& [x, eased] :
        { std::pair { -1.0, 0.0 }, std::pair { 0.0, 0.0 }, std::pair { 0.5, 0.5 }, std::pair { 1.0, 1.0 },
            std::pair { 3.0, 1.0 }, std::pair { 0.25, 0.103515625 } })
        EXPECT_DOUBLE_EQ(hands::ease(x), eased) << x;
    struct Case {
        double raised;
        double upright;
    };
    // The size of the raised angle counts and not its sign: up to 0.5 is not upright at all, from
    // 1.0 on it is fully so.
    for (const Case& c : { Case { 0.3, 0 }, Case { 0.5, 0 }, Case { 1.0, 1 }, Case { -1.0, 1 }, Case { 1.4, 1 } }) {
        HandSpec spec;
        spec.raisedAngle = c.raised;
        EXPECT_NEAR(hands::uprightOf(spec), c.upright, 1e-12) << c.raised;
    }
    HandSpec between;
    between.raisedAngle = 0.75;
    EXPECT_GT(hands::uprightOf(between), 0.4);
    EXPECT_LT(hands::uprightOf(between), 0.7);
}

TEST(HandLayoutTest, PoseGrowsAndRaisesTheHandWithItsChannel)
{
    const HandSpec spec = raisingHand();
    const double up = hands::uprightOf(spec);
    const HandPose rest = hands::poseFor(spec, 0);
    EXPECT_EQ(rest, (HandPose { .angle = 1.2, .curl = 2, .pinch = 0.4, .scale = 0.6, .flip = 0 }));
    // Grown, unpinched, on its way up.
    const HandPose grown = hands::poseFor(spec, hands::grownValue);
    EXPECT_DOUBLE_EQ(grown.scale, 1);
    EXPECT_DOUBLE_EQ(grown.pinch, 0);
    // Exactly at its raised angle at 2.3; beyond 2.58 overshooting by 0.17 (2 - upright).
    EXPECT_NEAR(hands::poseFor(spec, 2.3).angle, -1.1, 1e-12);
    // With upright at 1 the overshoot is 0.17, so the angle stops at -1.27 however much further
    // the channel goes.
    EXPECT_NEAR(hands::poseFor(spec, 2.58).angle, -1.1 + 0.17 * (2 - up), 1e-12);
    EXPECT_NEAR(hands::poseFor(spec, 4).angle, -1.1 + 0.17 * (2 - up), 1e-12);
    EXPECT_NEAR(hands::poseFor(spec, 2.3).curl, 0.95 * up + 2 * (1 - up), 1e-12);
    // Lowered below rest it turns the other way.
    EXPECT_NEAR(hands::poseFor(spec, -0.5).angle, 1.2 + 0.3, 1e-12);
    // Bad channel values read as rest.
    EXPECT_EQ(hands::poseFor(spec, std::nan("")), rest);
}

TEST(HandLayoutTest, SwingingHandOnlyTurns)
{
    HandSpec spec = raisingHand();
    spec.swing = 0.5;
    // A swing takes the place of the raise: the angle is 1.2 - 0.5 * 1 = 0.7, the raised angle
    // plays no part, and the rest scale and pinch do not apply.
    EXPECT_EQ(hands::poseFor(spec, 1), (HandPose { .angle = 0.7, .curl = 2, .pinch = 0, .scale = 1, .flip = 0 }));
}

TEST(HandLayoutTest, TurnedOverAtRestUntilItGrows)
{
    HandSpec spec = raisingHand();
    spec.flip = 1;
    const HandPose rest = hands::poseFor(spec, 0);
    EXPECT_DOUBLE_EQ(rest.flip, 1);
    // Turning over mirrors the angle about the vertical, so rest lies at about 1.94 and not at
    // 1.2; growing has to undo both the flip and this mirrored angle.
    EXPECT_NEAR(rest.angle, pi - 1.2, 1e-12);
    const HandPose grown = hands::poseFor(spec, 1.3);
    EXPECT_DOUBLE_EQ(grown.flip, 0);
    EXPECT_LT(grown.angle, 1.2 + 1e-12);
}

TEST(HandLayoutTest, RootsAndEdgesPerSide)
{
    TextureSpec texture;
    texture.width = 400;
    HandSpec spec;
    spec.root = QPointF(100, 200);
    const std::vector<QPointF> edge { { 104, 190 }, { 100, 200 }, { 98, 212 } };
    spec.edge = edge;
    spec.edgeOffset = 2;
    expectNear(hands::rootFor(spec, texture, Side::left), QPointF(100, 200));
    expectNear(hands::rootFor(spec, texture, Side::right), QPointF(300, 200));

    std::vector<QPointF> out;
    hands::edgeInto(out, spec, Side::left, texture, 0.5);
    ASSERT_EQ(out.size(), 3u);
    // (along, across), across growing away from the body, less the offset.
    expectNear(out[0], QPointF(-5, -3));
    // Along is (212 - 200) * 0.5 = 6. Across is (100 - 98) * 0.5 = 1, less the offset, which is
    // scaled as well: 2 * 0.5 = 1 leaves 0.
    expectNear(out[2], QPointF(6, 0));
    std::vector<QPointF> right;
    hands::edgeInto(right, spec, Side::right, texture, 0.5);
    EXPECT_EQ(right, out);

    const std::vector<QPointF> rightEdge { { 296, 190 }, { 302, 210 } };
    spec.rightRoot = QPointF(298, 200);
    spec.rightEdge = rightEdge;
    expectNear(hands::rootFor(spec, texture, Side::right), QPointF(298, 200));
    hands::edgeInto(right, spec, Side::right, texture, 1);
    ASSERT_EQ(right.size(), 2u);
    expectNear(right[0], QPointF(-10, -4));
    expectNear(right[1], QPointF(10, 2));
}

TEST(HandLayoutTest, EdgeAcrossByAlong)
{
    const std::vector<QPointF> edge { { -10, 2 }, { 0, 4 }, { 10, 0 } };
    // Between listed points across is interpolated, so -5 gives 3. Beyond the ends the last value
    // is held, unlike in the clip polygon, which carries the slope on.
    for (const auto& [along, across] : { std::pair { -20.0, 2.0 }, std::pair { -5.0, 3.0 }, std::pair { 0.0, 4.0 },
             std::pair { 5.0, 2.0 }, std::pair { 30.0, 0.0 } })
        EXPECT_DOUBLE_EQ(hands::edgeAt(edge, along), across) << along;
    EXPECT_EQ(hands::edgeAt({}, 3), 0);
}

TEST(HandLayoutTest, ClipPolygonLiesOutsideTheEdge)
{
    std::vector<QPointF> polygon;
    hands::clipPolygonInto(polygon, {}, 3, std::atan(0.5), 1, 5000);
    ASSERT_EQ(polygon.size(), 4u);
    // The edge runs as x = offset + y * tan(tilt), moved 1 toward the body: 3 - 5000 * 0.5 - 1 =
    // -2498. Two far corners at x = 5000 close the shape on the side away from the body.
    expectNear(polygon[0], QPointF(3 - 2500 - 1, -5000), 1e-6);
    expectNear(polygon[1], QPointF(3 + 2500 - 1, 5000), 1e-6);
    expectNear(polygon[2], QPointF(5000, 5000));
    expectNear(polygon[3], QPointF(5000, -5000));

    const std::vector<QPointF> edge { { -10, 0 }, { 0, 2 }, { 10, 2 } };
    hands::clipPolygonInto(polygon, edge, 0, 0, 0, 5000);
    ASSERT_EQ(polygon.size(), 7u);
    // The first and last pieces of the edge run on to the far ends.
    expectNear(polygon[0], QPointF(-998, -5000), 1e-9);
    // Index 2 is the edge's second point, since an added far point comes first. That one follows
    // the first piece's slope of 2 in 10 over the 4990 from -10 to -5000, hence -998.
    expectNear(polygon[2], QPointF(2, 0));
    expectNear(polygon[4], QPointF(2, 5000), 1e-9);
    QPainterPath clip;
    std::vector<QPointF> scratch;
    hands::clipInto(clip, scratch, edge, 0, 0, 0, 5000);
    EXPECT_TRUE(clip.contains(QPointF(10, 0)));
    EXPECT_FALSE(clip.contains(QPointF(-5, 0)));
}

TEST(HandLayoutTest, PlainLayoutIsTheScaledMitten)
{
    const std::vector<QPointF> plain = placed({ .xScale = 2, .yScale = 3 });
    const auto& source = hands::source();
    ASSERT_EQ(plain.size(), source.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        expectNear(plain[i], QPointF(2 * source[i].x(), 3 * source[i].y()), 1e-9);
}

TEST(HandLayoutTest, TurningOverMirrorsAcrossTheBodysVertical)
{
    for (const double angle : { 0.0, 0.7 }) {
        const std::vector<QPointF> front = placed({ .flip = 0, .curl = 1, .angle = angle });
        const std::vector<QPointF> back = placed({ .flip = 1, .curl = 1, .angle = angle });
        // The points come in the hand's own turned frame; rotating them by the angle brings them
        // into the root frame, where x is across and y is along.
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        for (std::size_t i = 0; i < front.size(); ++i) {
            // In the root frame, across flips sign and along stays.
            const QPointF f(front[i].x() * c - front[i].y() * s, front[i].x() * s + front[i].y() * c);
            const QPointF b(back[i].x() * c - back[i].y() * s, back[i].x() * s + back[i].y() * c);
            EXPECT_NEAR(b.x(), -f.x(), 1e-9);
            EXPECT_NEAR(b.y(), f.y(), 1e-9);
        }
    }
}

TEST(HandLayoutTest, CustomShapeIgnoresCurlPinchAndClub)
{
    const std::vector<QPointF> shape { { 0, -6 }, { 20, -8 }, { 40, 0 }, { 20, 8 }, { 0, 6 } };
    const std::vector<QPointF> plain = placed({ .shape = shape });
    const std::vector<QPointF> busy = placed({ .curl = 2, .pinch = 1, .club = 1, .shape = shape });
    ASSERT_EQ(plain.size(), shape.size() + hands::rootPoints);
    EXPECT_EQ(plain, busy);
    expectNear(plain[2], QPointF(40, 0));
}

TEST(HandLayoutTest, FreeRootIsCappedRound)
{
    const std::vector<QPointF> capped = placed({ .capRoot = true });
    const auto& source = hands::source();
    for (std::size_t i = hands::boundarySize; i < capped.size(); ++i) {
        const double y = source[i].y();
        // The cap is a half circle of radius 9, the root's half width, flattened to 0.9: at y =
        // 0.5 it reaches back 0.9 * 8.986, about 8.09.
        expectNear(capped[i], QPointF(-0.9 * std::sqrt(81 - y * y), y), 1e-9);
    }
    // With a club the cap takes the club's radius.
    const std::vector<QPointF> clubbed = placed({ .club = 1, .capRoot = true });
    const double y = clubbed[hands::boundarySize + 2].y();
    EXPECT_NEAR(y, 17 * 0.5 / 9, 1e-9);
    EXPECT_NEAR(clubbed[hands::boundarySize + 2].x(), -0.9 * std::sqrt(289 - y * y), 1e-9);
}

TEST(HandLayoutTest, ClubRoundsTheTipOntoItsCircle)
{
    const std::vector<QPointF> clubbed = placed({ .club = 1 });
    for (const QPointF& p : clubbed) {
        if (p.x() == 0)
            continue;
        // Either on the shaft as wide as the club or on the circle of 17 about (37, 0).
        const double onCircle = std::hypot(p.x() - 37, p.y());
        EXPECT_TRUE(std::abs(std::abs(p.y()) - 17) < 1e-9 || std::abs(onCircle - 17) < 1e-9) << p.x() << "," << p.y();
    }
}

TEST(HandLayoutTest, AttachedRootLiesOnTheBodyEdge)
{
    struct Case {
        double angle;
        double tilt;
        double offset;
    };
    for (const Case& c : { Case { 0, 0, 0 }, Case { 0.8, 0.2, 3 }, Case { -0.5, -0.3, -2 } }) {
        const std::vector<QPointF> hand
            = placed({ .attached = true, .angle = c.angle, .edgeTilt = c.tilt, .edgeOffset = c.offset });
        const double cc = std::cos(c.angle);
        const double sc = std::sin(c.angle);
        // Indices 0 and 30 are the two ends of the outline and 33 is the middle root point, so the
        // root is checked at both corners and between them.
        for (std::size_t i : { std::size_t { 0 }, std::size_t { 30 }, std::size_t { 33 } }) {
            const double along = hand[i].x() * sc + hand[i].y() * cc;
            const double across = hand[i].x() * cc - hand[i].y() * sc;
            EXPECT_NEAR(across, c.offset + std::tan(c.tilt) * along, 1e-9) << c.angle << " " << i;
        }
    }
    // Along a listed edge too.
    const std::vector<QPointF> edge { { -20, 1 }, { 20, 1 } };
    const std::vector<QPointF> hand = placed({ .attached = true, .edge = edge });
    EXPECT_NEAR(hand[0].x(), 1, 1e-9);
    EXPECT_NEAR(hand[35].x(), 1, 1e-9);
}

}
}
