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

TEST(LimbBendTest, LeavesAnUnbentLimbAndTurnsOneWithNoAxisWhole)
{
    const LimbBend still({ 100, 0 }, 0.0, 30);
    expectNear(still.map({ 60, -20 }), { 60, -20 }, 1e-12, "no angle");
    const LimbBend whole({ 0, 0 }, quarter, 30);
    expectNear(whole.map({ 60, -20 }), { 20, 60 }, 1e-12, "no axis");
    const LimbBend bent({ 100, 0 }, quarter, 0);
    expectNear(bent.map({ -30, 10 }), { -30, 10 }, 1e-12, "behind the hinge");
    expectNear(bent.map({ 0, 25 }), { 0, 25 }, 1e-12, "across the hinge");
}

// A thin limb bends as a rod: its axis keeps its length and turns smoothly to the whole
// angle at its end, past which the limb goes on straight.
TEST(LimbBendTest, BendsAThinLimbLikeARod)
{
    const LimbBend bend({ 100, 0 }, quarter, 0);
    EXPECT_EQ(bend.bent(), quarter);
    EXPECT_EQ(bend.turned(), 0.0);
    double length = 0;
    for (int i = 0; i < 200; ++i) {
        const QPointF step = bend.map({ (i + 1) * 0.5, 0 }) - bend.map({ i * 0.5, 0 });
        length += std::hypot(step.x(), step.y());
    }
    EXPECT_NEAR(length, 100, 0.05);
    expectNear(tangentAt(bend, 50), { std::cos(quarter / 2), std::sin(quarter / 2) }, 1e-3, "half way");
    expectNear(bend.map({ 150, 0 }) - bend.map({ 100, 0 }), { 0, 50 }, 1e-9, "beyond the end");
}

// Every slice across the limb stays straight, keeps its width and stands square to the
// bent axis, so the ink along the limb's sides keeps its weight.
TEST(LimbBendTest, KeepsSlicesAcrossTheLimbSquareAndWhole)
{
    const LimbBend bend({ 60, 80 }, -1.1, 0);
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

// A thick limb bent far does not fold its inner side over itself: it bends as tight as the
// inner side allows and turns the rest of the way whole, reaching the same angle at its end.
TEST(LimbBendTest, TurnsAThickLimbWholeRatherThanFoldIt)
{
    const double inner = 40;
    const LimbBend bend({ 100, 0 }, 3.0, inner);
    EXPECT_LT(bend.bent(), 3.0);
    EXPECT_NEAR(bend.bent() + bend.turned(), 3.0, 1e-12);
    for (int i = 0; i < 120; ++i) {
        const double s = i;
        const QPointF step = bend.map({ s + 1, inner }) - bend.map({ s, inner });
        const QPointF tangent = tangentAt(bend, s + 0.5);
        EXPECT_GE(QPointF::dotProduct(step, tangent), LimbBend::innerKept - 0.01) << s;
    }
    expectNear(tangentAt(bend, 120), { std::cos(3.0), std::sin(3.0) }, 1e-6, "the end's turn");
}

TEST(LimbBendTest, TellsTheBentShareAsTheLaidOutLimbDoes)
{
    struct Case {
        QPointF axis;
        double angle;
        double inner;
    };
    for (const Case& c : { Case { { 100, 0 }, quarter, 0 }, Case { { 100, 0 }, 3.0, 40 }, Case { { 0, -60 }, -2.5, 30 },
             Case { { 0, 0 }, 1.0, 10 }, Case { { 100, 0 }, std::nan(""), 10 } }) {
        const double bent = LimbBend(c.axis, c.angle, c.inner).bent();
        EXPECT_EQ(LimbBend::bentOf(c.axis, c.angle, c.inner), bent) << c.angle << " " << c.inner;
    }
}

}
}
