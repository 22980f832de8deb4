#include "pet/style/limb_bend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

constexpr double quarter = std::numbers::pi / 2;

void expectNear(QPointF actual, QPointF expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

// The direction of the bent axis at `s` along it.
QPointF tangentAt(const LimbBend& bend, double s)
{
    const QPointF step = bend.map({ s + 1e-4, 0 }) - bend.map({ s - 1e-4, 0 });
    return step / std::hypot(step.x(), step.y());
}

constexpr LimbBend::Reach thin {};

TEST(LimbBendTest, LeavesAnUnbentLimbAndTurnsOneWithNoAxisWhole)
{
    const LimbBend still({ 100, 0 }, 0.0, { .inner = 30, .outer = 30 });
    expectNear(still.map({ 60, -20 }), { 60, -20 }, 1e-12, "no angle");
    const LimbBend whole({ 0, 0 }, quarter, { .inner = 30, .outer = 30 });
    expectNear(whole.map({ 60, -20 }), { 20, 60 }, 1e-12, "no axis");
    const LimbBend bent({ 100, 0 }, quarter, thin);
    expectNear(bent.map({ -30, 10 }), { -30, 10 }, 1e-12, "behind the hinge");
    expectNear(bent.map({ 0, 25 }), { 0, 25 }, 1e-12, "across the hinge");
}

// The bent axis's points lie where turning each about the hinge by the angle times the
// smootherstep of its share of the axis puts them: the end where the whole angle turns it,
// and the limb beyond the end turned whole with it.
TEST(LimbBendTest, TheAxisReachesWhereTheWholeAngleTurnsItsEnd)
{
    const LimbBend bend({ 100, 0 }, 0.5, thin);
    EXPECT_EQ(bend.bent(), 0.5);
    EXPECT_EQ(bend.turned(), 0.0);
    expectNear(bend.map({ 100, 0 }), { 87.758, 47.943 }, 1e-3, "the end");
    for (const double s : { 10.0, 25.0, 50.0, 80.0 }) {
        const double t = s / 100;
        const double turn = 0.5 * t * t * t * (t * (t * 6 - 15) + 10);
        expectNear(bend.map({ s, 0 }), { s * std::cos(turn), s * std::sin(turn) }, 1e-9, "on the axis");
    }
    expectNear(bend.map({ 150, 20 }), { 150 * std::cos(0.5) - 20 * std::sin(0.5), 150 * std::sin(0.5) + 20 * std::cos(0.5) },
        1e-9, "beyond the end");
    expectNear(tangentAt(bend, 100), { std::cos(0.5), std::sin(0.5) }, 1e-6, "the end's turn");
}

// Every slice across the limb stays straight, keeps its width and stands square to the
// bent axis, so the ink along the limb's sides keeps its weight.
TEST(LimbBendTest, KeepsSlicesAcrossTheLimbSquareAndWhole)
{
    const LimbBend bend({ 60, 80 }, -1.1, thin);
    const QPointF along(0.6, 0.8);
    const QPointF across(-0.8, 0.6);
    for (const double s : { 5.0, 30.0, 50.0, 75.0, 99.0, 130.0 }) {
        const QPointF centre = bend.map(along * s);
        const QPointF step = bend.map(along * (s + 1e-4)) - bend.map(along * (s - 1e-4));
        for (const double d : { -20.0, 15.0 }) {
            const QPointF side = bend.map(along * s + across * d) - centre;
            EXPECT_NEAR(std::hypot(side.x(), side.y()), std::abs(d), 1e-9) << s << " " << d;
            // Square within a tenth of a degree.
            const double cosine = QPointF::dotProduct(side, step) / std::hypot(step.x(), step.y()) / std::abs(d);
            EXPECT_NEAR(cosine, 0.0, 2e-3) << s << " " << d;
        }
    }
}

// A thick limb bent far folds neither side over itself, though the axis curves toward the
// turn near the hinge and back near its end: it bends as tight as its sides allow and
// turns the rest of the way whole, its end landing where the whole angle puts it.
TEST(LimbBendTest, TurnsAThickLimbWholeRatherThanFoldIt)
{
    struct Case {
        double angle;
        LimbBend::Reach reach;
    };
    for (const Case& c : { Case { 3.0, { .inner = 40, .outer = 5 } }, Case { 3.0, { .inner = 5, .outer = 40 } },
             Case { -2.0, { .inner = 25, .outer = 25 } } }) {
        const LimbBend bend({ 100, 0 }, c.angle, c.reach);
        EXPECT_LT(std::abs(bend.bent()), std::abs(c.angle));
        EXPECT_NEAR(bend.bent() + bend.turned(), c.angle, 1e-12);
        // The side the limb bends toward lies on the turn's side of the axis.
        const double toward = c.angle < 0 ? -1 : 1;
        double least = 1;
        for (int i = 0; i < 120; ++i) {
            const double s = i;
            const QPointF tangent = tangentAt(bend, s + 0.5);
            const double axisStep = std::hypot((bend.map({ s + 1, 0 }) - bend.map({ s, 0 })).x(),
                (bend.map({ s + 1, 0 }) - bend.map({ s, 0 })).y());
            for (const double d : { toward * c.reach.inner, -toward * c.reach.outer }) {
                const QPointF step = bend.map({ s + 1, d }) - bend.map({ s, d });
                least = std::min(least, QPointF::dotProduct(step, tangent) / axisStep);
            }
        }
        EXPECT_GE(least, LimbBend::innerKept - 0.01) << c.angle;
        expectNear(bend.map({ 100, 0 }), { 100 * std::cos(c.angle), 100 * std::sin(c.angle) }, 1e-9, "the end");
    }
}

TEST(LimbBendTest, TellsTheBentShareAsTheLaidOutLimbDoes)
{
    struct Case {
        QPointF axis;
        double angle;
        LimbBend::Reach reach;
    };
    for (const Case& c : { Case { { 100, 0 }, quarter, thin }, Case { { 100, 0 }, 3.0, { .inner = 40, .outer = 10 } },
             Case { { 0, -60 }, -2.5, { .inner = 30, .outer = 0 } }, Case { { 0, 0 }, 1.0, { .inner = 10 } },
             Case { { 100, 0 }, std::nan(""), { .inner = 10 } } }) {
        const double bent = LimbBend(c.axis, c.angle, c.reach).bent();
        EXPECT_EQ(LimbBend::bentOf(c.axis, c.angle, c.reach), bent) << c.angle << " " << c.reach.inner;
    }
}

}
}
