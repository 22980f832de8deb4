#include "pet/core/pose.h"
#include "pet/rig/procedural/boo_body.h"
#include "pet/rig/procedural/cloud_body.h"
#include "pet/rig/procedural/droplet_tuft.h"
#include "pet/rig/procedural/star_body.h"
#include "pet/rig/procedural/valentine_body.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

void expectPoint(QPointF got, QPointF want, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.x(), want.x(), tolerance);
    EXPECT_NEAR(got.y(), want.y(), tolerance);
}

TEST(CloudBodyTest, OutlinesSitOnTheCloudGrid)
{
    const QRectF bounds = CloudGeometry::body().boundingRect();
    EXPECT_NEAR(bounds.left(), 16, 1);
    EXPECT_NEAR(bounds.right(), 440, 1);
    EXPECT_NEAR(bounds.top(), 31, 1);
    // The lower shade reaches past the outline; the body clip trims it.
    EXPECT_GT(CloudGeometry::lowerShade().boundingRect().bottom(), bounds.bottom());
    // Two crescents on the right.
    EXPECT_EQ(CloudGeometry::rightShade().toSubpathPolygons().size(), 2);
}

TEST(CloudBodyTest, HandHangsDanglesAndRises)
{
    // Raised from 2.3: turned out and up by 2.4 rad, a quarter uncurled, still.
    for (const double t : { 0.0, 0.7, 3.1 }) {
        EXPECT_NEAR(CloudGeometry::handAngle(2.3, t), -2.4, 1e-12);
        EXPECT_NEAR(CloudGeometry::handAngle(5, t), -2.4, 1e-12);
        EXPECT_NEAR(CloudGeometry::handAngle(-1, t), 0.015 * 7 * std::sin(3.6 * t + 1.1) - 0.5, 1e-12);
    }
    EXPECT_NEAR(CloudGeometry::handUncurl(2.3), 0.25, 1e-12);
    EXPECT_NEAR(CloudGeometry::handUncurl(-1), 0, 1e-12);
    // At rest the dangle swings the hand by at most 7 x 0.015 rad.
    const double t = (std::numbers::pi / 2 - 1.1) / 3.6;
    EXPECT_NEAR(CloudGeometry::handDrop(0, t), 7, 1e-12);
    EXPECT_NEAR(CloudGeometry::handAngle(0, t), 0.105, 1e-12);

    QPainterPath curled;
    QPainterPath open;
    CloudGeometry::hand(0, curled);
    CloudGeometry::hand(1, open);
    expectPoint(curled.elementAt(0), { 372, 218 });
    // The curled hand's lowest point is its third segment's end.
    expectPoint(curled.elementAt(6), { 366, 266 });
    expectPoint(open.elementAt(6), { 386, 254 });
    EXPECT_EQ(curled.elementCount(), open.elementCount());
}

TEST(CloudBodyTest, LegsTurnAndLift)
{
    struct Case {
        bool left;
        double channel;
        QPointF at;
        double angle;
    };
    const Case cases[] = {
        { true, 0.58, { 169, 318 }, -0.1 },
        { true, -0.58, { 161, 326 }, -0.5 },
        { true, 0, { 165, 326 }, -0.3 },
        { false, 0.58, { 251, 318 }, -0.1 },
        { false, 3, { 251, 318 }, -0.1 },
    };
    for (const Case& c : cases) {
        const CloudGeometry::LegPlace place = CloudGeometry::legPlace(c.left, c.channel);
        expectPoint(place.at, c.at);
        EXPECT_NEAR(place.angle, c.angle, 1e-12) << c.channel;
    }
}

TEST(StarBodyTest, HandsFlapTurnAndRise)
{
    expectPoint(StarGeometry::shoulderFor(false, 0), { 342, 282 });
    expectPoint(StarGeometry::shoulderFor(false, 2.3), { 400, 232 });
    expectPoint(StarGeometry::shoulderFor(true, 2.3), { 35, 232 });
    expectPoint(StarGeometry::shoulderFor(true, 1.15), { 435 - 371, 257 });
    for (const double t : { 0.0, 0.4, 2.2 }) {
        const double sway = 0.06 * std::sin(1.8 * t);
        EXPECT_NEAR(StarGeometry::handAngle(0, t), sway, 1e-12);
        EXPECT_NEAR(StarGeometry::handAngle(2.3, t), 0.5 + sway, 1e-12);
        EXPECT_NEAR(StarGeometry::handAngle(-1, t), -0.6 + sway, 1e-12);
        EXPECT_NEAR(StarHandsPart::posedHand(false, 2.3, t).angle, -0.5 - sway, 1e-12);
        // The idle flap does not fade when raised.
        EXPECT_NEAR(StarGeometry::handFlap(true, 0, t), 7 * std::sin(3.6 * t), 1e-12);
        EXPECT_NEAR(StarGeometry::handFlap(false, 2.3, t), 6 * std::sin(3.6 * t + 1.1) + 6 * std::sin(11 * t) - 5, 1e-12);
    }
    QPainterPath right;
    QPainterPath left;
    StarGeometry::hand(false, 4, right);
    StarGeometry::hand(true, 4, left);
    ASSERT_EQ(right.elementCount(), left.elementCount());
    for (int i = 0; i < right.elementCount(); ++i)
        expectPoint(left.elementAt(i), { 435 - right.elementAt(i).x, right.elementAt(i).y });
    // The tip (the third segment's end) is moved by the flap.
    expectPoint(right.elementAt(9), { 431, 260 });
}

// A hand raised to wave stands out beside its side point: sunk into the point, it showed
// as a shape inside the body with arcs of its outline across the gold.
TEST(StarBodyTest, ARaisedHandStandsClearOfTheSidePoint)
{
    for (const bool left : { true, false }) {
        const StarHandsPart::Posed posed = StarHandsPart::posedHand(left, 2.3, 0);
        QPainterPath hand;
        StarGeometry::hand(left, posed.flap, hand);
        QTransform placed;
        placed.translate(posed.shoulder.x(), posed.shoulder.y());
        placed.rotateRadians(posed.angle);
        placed.translate(-posed.pivot.x(), -posed.pivot.y());
        const QPainterPath shown = placed.map(hand);
        const QRectF bounds = shown.boundingRect();
        int inHand = 0;
        int onBody = 0;
        for (double y = bounds.top(); y < bounds.bottom(); y += 2) {
            for (double x = bounds.left(); x < bounds.right(); x += 2) {
                if (!shown.contains(QPointF(x, y)))
                    continue;
                ++inHand;
                onBody += StarGeometry::body().contains(QPointF(x, y)) ? 1 : 0;
            }
        }
        ASSERT_GT(inHand, 0);
        EXPECT_LT(static_cast<double>(onBody) / inHand, 0.4) << (left ? "left" : "right");
    }
}

TEST(StarBodyTest, LegFootFollowsTheLegValue)
{
    struct Case {
        double amount;
        QPointF foot;
    };
    for (const Case c : std::to_array<Case>({ { 1, { -1, 31 } }, { -1, { -33, 61 } }, { 0, { -17, 61 } } })) {
        QPainterPath leg;
        QPointF foot;
        StarGeometry::leg(c.amount, leg, foot);
        expectPoint(foot, c.foot);
        expectPoint(leg.elementAt(0), { -23, -8 });
        EXPECT_TRUE(leg.contains(c.foot)) << c.amount;
    }
}

TEST(StarBodyTest, FaceAreasAndBody)
{
    EXPECT_EQ(StarGeometry::faceKeepOut[0], QRectF(119, 153, 72, 88));
    EXPECT_EQ(StarGeometry::faceKeepOut[4], QRectF(177, 228, 96, 56));
    const QRectF bounds = StarGeometry::body().boundingRect();
    EXPECT_NEAR(bounds.top(), 7, 2);
    EXPECT_NEAR(bounds.bottom(), 404, 3);
    // The edge light ends in a quadratic, drawn as a cubic: 1 + 3 x 3 + 3 elements.
    EXPECT_EQ(StarGeometry::edgeLight().elementCount(), 13);
}

TEST(ValentineBodyTest, BendTipMotionAndFrontDistance)
{
    struct Case {
        double arm;
        double bend;
        double tip;
        double front;
    };
    const Case cases[] = {
        { -2, 0, 0, 32 },
        { 0, 0, 0, 32 },
        { 0.9, 0.475, 0, 32 + 18 * std::pow(0.475, 4) },
        { 1.8, 0.95, 0, 32 + 18 * std::pow(0.95, 4) },
        { 2.7, 0.95, 0.45, 32 + 18 * std::pow(0.95, 4) + 28 * 0.45 },
        { 9, 0.95, 0.45, 32 + 18 * std::pow(0.95, 4) + 28 * 0.45 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ValentineGeometry::bend(c.arm), c.bend, 1e-12) << c.arm;
        EXPECT_NEAR(ValentineGeometry::tipMotion(c.arm), c.tip, 1e-12) << c.arm;
        EXPECT_NEAR(ValentineGeometry::frontDistance(c.arm), c.front, 1e-12) << c.arm;
    }
    EXPECT_NEAR(ValentineGeometry::frontDistance(2.7), 59.3, 0.05);
}

TEST(ValentineBodyTest, RestingArmHangsWithAnUpturnedHand)
{
    EXPECT_NEAR(ValentineGeometry::heading(0, 0), 2.98, 1e-12);
    EXPECT_NEAR(ValentineGeometry::heading(0, 42), 0.98, 1e-12);
    EXPECT_NEAR(ValentineGeometry::heading(0, 84), -1.22, 1e-12);
    EXPECT_NEAR(ValentineGeometry::heading(1.8, 84), -1.1 + 0.12 + 1.3 * 0.95, 1e-12);
    EXPECT_NEAR(ValentineGeometry::halfWidth(0), 12.6, 1e-12);
    EXPECT_NEAR(ValentineGeometry::halfWidth(84), 15, 1e-12);
    expectPoint(ValentineGeometry::root(true, 0), { 58, 154 });
    expectPoint(ValentineGeometry::root(true, -3), { 58, 154 });
    expectPoint(ValentineGeometry::root(true, 1.8), { 54, 158 });
    expectPoint(ValentineGeometry::root(false, 1.8), { 228, 147 });
    // A straight arc runs along its heading; a turning one bends toward the turn.
    expectPoint(ValentineGeometry::arc(10, 0, 0), { 10, 0 });
    expectPoint(ValentineGeometry::arc(std::numbers::pi / 2 * 10, 0, std::numbers::pi / 2), { 10, 10 });
    // At rest the arm runs outward (to -x) and down, and the hand turns back up.
    const QPointF mid = ValentineGeometry::centre(0, 42);
    EXPECT_LT(mid.x(), -10);
    EXPECT_GT(mid.y(), 20);
    EXPECT_LT(ValentineGeometry::centre(0, 84).y(), mid.y());
}

// A raised arm keeps its curled fist and its length: uncurled, it reached twice as far as
// at rest, a long flat strap.
TEST(ValentineBodyTest, ARaisedArmKeepsItsFist)
{
    const auto reach = [](double arm) {
        double farthest = 0;
        for (double s = 0; s <= ValentineGeometry::armLength; s += 2) {
            const QPointF at = ValentineGeometry::centre(arm, s);
            farthest = std::max(farthest, std::hypot(at.x(), at.y()));
        }
        return farthest;
    };
    const auto tipReach = [](double arm) {
        const QPointF tip = ValentineGeometry::centre(arm, ValentineGeometry::armLength);
        return std::hypot(tip.x(), tip.y());
    };
    for (const double arm : { 1.2, 2.3, 3.0 }) {
        EXPECT_LT(reach(arm), 1.15 * reach(0)) << arm;
        // The fist still curls back toward the root.
        EXPECT_LT(tipReach(arm), 1.2 * tipReach(0)) << arm;
    }
    // And it rises: the fist sits higher than at rest.
    EXPECT_LT(ValentineGeometry::centre(2.3, 70).y(), ValentineGeometry::centre(0, 70).y() - 20);
}

TEST(ValentineBodyTest, OnlyTheRearTubeHasARoundBase)
{
    QPainterPath rear;
    QPainterPath front;
    ValentineGeometry::tube(0, 0, 84, true, rear);
    ValentineGeometry::tube(0, ValentineGeometry::frontDistance(0), 84, false, front);
    // Left edge, tip cap, right edge back and base cap, which ends where the tube began.
    EXPECT_EQ(rear.elementCount(), 37 + 12 + 36 + 12);
    expectPoint(rear.elementAt(rear.elementCount() - 1), rear.elementAt(0), 1e-9);
    EXPECT_EQ(front.elementCount(), 37 + 12 + 36);
    const QPointF start = front.elementAt(0);
    const QPointF end = front.elementAt(front.elementCount() - 1);
    // The front part ends on the right edge at its base, across the arm from its start.
    EXPECT_NEAR(std::hypot(start.x() - end.x(), start.y() - end.y()), 2 * ValentineGeometry::halfWidth(32), 1e-6);
    EXPECT_TRUE(rear.contains(ValentineGeometry::centre(0, 60)));
}

// An arm's sprite is the same whether its bounds were kept from the arm values before or
// worked out afresh: swaying, bending, lifting its tip, front part or whole, either arm;
// and its bounds hold the arm's outline as it is drawn.
TEST(ValentineBodyTest, KeptArmBoundsMatchFreshOnes)
{
    const QTransform grid = QTransform::fromScale(0.5, 0.5);
    for (const bool front : { false, true }) {
        for (const bool left : { true, false }) {
            ValentineGeometry::Unswung kept;
            for (const double arm : { 0.0, -0.4, 0.0, 0.3, 0.31, 0.9, 1.8, 2.0, 2.7, 9.0, 0.3, -1.0 }) {
                ValentineGeometry::Unswung fresh;
                QPainterPath scratch;
                const PartSprite a = ValentineGeometry::armSprite(grid, 2.0, left, arm, front, 0, kept, scratch);
                const PartSprite b = ValentineGeometry::armSprite(grid, 2.0, left, arm, front, 0, fresh, scratch);
                EXPECT_EQ(a.key, b.key) << arm;
                EXPECT_EQ(a.bend, b.bend) << arm;
                EXPECT_NEAR(a.bounds.left(), b.bounds.left(), 1e-9) << arm << front << left;
                EXPECT_NEAR(a.bounds.top(), b.bounds.top(), 1e-9) << arm << front << left;
                EXPECT_NEAR(a.bounds.right(), b.bounds.right(), 1e-9) << arm << front << left;
                EXPECT_NEAR(a.bounds.bottom(), b.bounds.bottom(), 1e-9) << arm << front << left;
                const double from = front ? ValentineGeometry::frontDistance(arm) : 0.0;
                ValentineGeometry::tube(arm, from, ValentineGeometry::armLength, !front, scratch);
                const QRectF outline
                    = QTransform().rotateRadians(-ValentineGeometry::swing(arm)).map(scratch).boundingRect();
                // Half the width of the stroke drawn along the outline.
                constexpr double stroke = 2.1;
                EXPECT_TRUE(a.bounds.contains(outline.adjusted(-stroke, -stroke, stroke, stroke)))
                    << arm << front << left;
            }
        }
    }
}

TEST(ValentineBodyTest, StaticShapes)
{
    EXPECT_EQ(ValentineGeometry::highlights().toSubpathPolygons().size(), 3);
    const QRectF heart = ValentineGeometry::body().boundingRect();
    EXPECT_NEAR(heart.left(), 17, 3);
    EXPECT_NEAR(heart.right(), 262, 3);
    EXPECT_TRUE(ValentineGeometry::foot().contains(QPointF(0, 10)));
}

TEST(BooBodyTest, HandAngles)
{
    struct Case {
        double arm;
        double left;
        double right;
    };
    const Case cases[] = {
        { 0, 0, 0 },
        { 1.15, 0.65 * 1.15 * -1.15, -0.65 * 1.15 * -1.15 },
        { 2.3, 0, 0 },
        { 5, 0.65 * 2.7 * 0.4, -0.65 * 2.7 * 0.4 },
        { -0.5, -0.145, 0.11 },
        { -4, -0.145, 0.11 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BooGeometry::leftHandAngle(c.arm), c.left, 1e-12) << c.arm;
        EXPECT_NEAR(BooGeometry::rightHandAngle(c.arm), c.right, 1e-12) << c.arm;
    }
    EXPECT_NEAR(BooGeometry::leftHandAngle(1.15), -0.86, 0.001);
    EXPECT_NEAR(BooGeometry::leftHandAngle(5), 0.70, 0.003);
}

TEST(BooBodyTest, PointsMoveByTheirGroup)
{
    const BooGeometry::Motion motion { .left = 1.15, .right = 0, .hem = 18 };
    expectPoint(BooGeometry::point('D', { 19, 154 }, motion), { 19, 154 });
    expectPoint(BooGeometry::point('H', { 100, 185 }, motion), { 100, 185 });
    expectPoint(BooGeometry::point('H', { 100, 224 }, motion), { 109, 224 });
    expectPoint(BooGeometry::point('H', { 100, 290 }, motion), { 118, 290 });
    expectPoint(BooGeometry::point('L', BooGeometry::leftPivot, motion), BooGeometry::leftPivot);
    expectPoint(BooGeometry::point('R', { 255, 106 }, motion), { 255, 106 });
    // Turned about the pivot: its distance stays.
    const QPointF moved = BooGeometry::point('L', { 19, 154 }, motion);
    EXPECT_NEAR(std::hypot(moved.x() - 52, moved.y() - 138), std::hypot(-33, 16), 1e-9);
    EXPECT_GT(moved.y(), 154);
    EXPECT_NEAR(BooGeometry::hemSway(3, 0), 18 + 4 * 0.4 * std::sin(1.0), 1e-12);
    EXPECT_NEAR(BooGeometry::hemSway(-3, 0), -18 + 4 * 0.4 * std::sin(1.0), 1e-12);
}

TEST(BooBodyTest, GroupedCommandsMoveFirstAndOtherPointsApart)
{
    const BooGeometry::Motion motion { .left = 1.15 };
    const std::array<std::string_view, 2> mixed { "D M 0 0", "A C 19 154 19 154 19 154" };
    const QPainterPath path = BooGeometry::path(mixed, motion);
    ASSERT_EQ(path.elementCount(), 4);
    expectPoint(path.elementAt(1), BooGeometry::point('L', { 19, 154 }, motion));
    expectPoint(path.elementAt(2), { 19, 154 });
    expectPoint(path.elementAt(3), { 19, 154 });
    const std::array<std::string_view, 5> broken { "D M 0 0", "Q L 1 1", "D Q 1 1 2 2", "D L 1", "D L 5 5" };
    EXPECT_EQ(BooGeometry::path(broken, motion).elementCount(), 2);
}

TEST(BooBodyTest, OutlineIsTheUnionOfItsPieces)
{
    const BooGeometry::Motion rest;
    const QPainterPath whole = BooGeometry::assembled(rest);
    const QPainterPath body = BooGeometry::assembled(rest, BooGeometry::Pieces().set(0));
    // The head, the left hand's tip, the right hand's tip and the hem's lowest point.
    for (const QPointF p : { QPointF(137, 60), QPointF(28, 150), QPointF(258, 120), QPointF(129, 255) })
        EXPECT_TRUE(whole.contains(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(body.contains(QPointF(137, 60)));
    EXPECT_FALSE(body.contains(QPointF(129, 255)));
    EXPECT_EQ(BooGeometry::pieceName(BooGeometry::Piece::rightHand), "rightHand");
    // The tail carries the hem's bottom to the right, never the head.
    const QPainterPath swayed = BooGeometry::assembled({ .hem = 18 });
    EXPECT_NEAR(swayed.boundingRect().top(), whole.boundingRect().top(), 1e-6);
    EXPECT_FALSE(whole.contains(QPointF(147, 261)));
    EXPECT_TRUE(swayed.contains(QPointF(147, 261)));
}

TEST(BooBodyTest, HandFoldsStayNearTheRim)
{
    const QPainterPath shadow = BooGeometry::shadow({});
    EXPECT_FALSE(shadow.isEmpty());
    // The hem folds show everywhere; the middle of the head has no shadow.
    EXPECT_TRUE(shadow.contains(QPointF(96, 200)));
    EXPECT_FALSE(shadow.contains(QPointF(140, 100)));
}

TEST(DropletTuftTest, BendSwaysAndLeans)
{
    Pose pose;
    // A quarter of the sway's period: the sway at its peak.
    const double peak = 1 / (4 * 0.3);
    EXPECT_NEAR(DropletTuftPart::bend(pose, peak, 0, 0), 9, 1e-9);
    EXPECT_NEAR(DropletTuftPart::bend(pose, peak + 1 / 0.3, 0, 0), 9, 1e-9);
    EXPECT_NEAR(DropletTuftPart::bend(pose, peak, 0, 1), 21.15, 1e-9);
    // The phase hurries the clock by 1.35 per unit.
    EXPECT_NEAR(DropletTuftPart::bend(pose, 0, peak / 1.35, 0), 9, 1e-9);
    struct Case {
        double tilt;
        double offsetY;
        double lean;
    };
    for (const Case c : std::to_array<Case>({ { 0.5, 0, 22 }, { -0.5, 0, -22 }, { 0.2, 0.4, 3 }, { 0, 2, -22 } })) {
        pose.set(Channel::headTilt, c.tilt);
        pose.set(Channel::bodyOffsetY, c.offsetY);
        EXPECT_NEAR(DropletTuftPart::bend(pose, 0, 0, 0), c.lean, 1e-9) << c.tilt;
    }
}

TEST(DropletTuftTest, BaseNeverMovesAndTheOutlineStaysOpen)
{
    QPainterPath still;
    QPainterPath bent;
    DropletTuftPart::outline(0, still);
    DropletTuftPart::outline(30, bent);
    ASSERT_EQ(still.elementCount(), bent.elementCount());
    for (const int i : { 0, 1, 2, 3, still.elementCount() - 3, still.elementCount() - 2, still.elementCount() - 1 })
        expectPoint(bent.elementAt(i), still.elementAt(i));
    expectPoint(still.elementAt(0), { 238, 240 });
    expectPoint(still.elementAt(still.elementCount() - 1), { 565, 240 });
    // The tip moves by the whole bend.
    expectPoint(bent.elementAt(6), QPointF(still.elementAt(6)) + QPointF(30, 0));
}

}
}

namespace pemmo {
namespace {

// The finish draws its highlights unclipped: each must lie inside its body.
TEST(ThemedFinishTest, HighlightsLieInsideTheirBodies)
{
    struct Case {
        const char* name;
        const QPainterPath& body;
        themed::SheenPlace sheen;
    };
    const Case cases[] = {
        { "cloud top", CloudGeometry::body(), CloudGeometry::topSheen },
        { "cloud side", CloudGeometry::body(), CloudGeometry::sideSheen },
        { "star top", StarGeometry::body(), StarGeometry::topSheen },
        { "star side", StarGeometry::body(), StarGeometry::sideSheen },
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 64; ++i) {
            const double phi = 2 * std::numbers::pi * i / 64;
            const double x = c.sheen.rx * std::cos(phi);
            const double y = c.sheen.ry * std::sin(phi);
            const double a = c.sheen.angle;
            const QPointF p = c.sheen.at + QPointF(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
            EXPECT_TRUE(c.body.contains(p)) << c.name << " " << i;
        }
    }
}

}
}
