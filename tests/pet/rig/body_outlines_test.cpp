#include "pet/rig/body_outlines.h"
#include "pet/style/eye_style_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;

EyeStyleSpec carrying(BodyDetail detail)
{
    EyeStyleSpec spec;
    spec.detail = detail;
    return spec;
}

// Every outline a cue gives its body is a closed curve round the centre, within a little
// more than the body's radius, never inside the radius the eyes are laid within, and drawn
// through the radius it tells; bad angles and phases read as the top at rest.
TEST(BodyOutlinesTest, EveryOutlineIsTheCurveItTells)
{
    for (int d = 0; d <= static_cast<int>(BodyDetail::screen); ++d) {
        const EyeStyleSpec spec = carrying(static_cast<BodyDetail>(d));
        QPainterPath path;
        body_outlines::pathInto(path, spec, QPointF(50, 60), 40, 0.7);
        EXPECT_EQ(path.elementAt(0).x, path.currentPosition().x()) << d;
        for (int i = 0; i < 96; ++i) {
            const double angle = 2 * pi * i / 96;
            const double r = body_outlines::radius(spec, angle, 0.7);
            EXPECT_GT(r, 0.5) << d << " at " << angle;
            EXPECT_LE(r, 1.12) << d << " at " << angle;
            EXPECT_LE(body_outlines::innerRadius(spec, angle, 0.7), r + 1e-12) << d << " at " << angle;
            const QPointF point(50 + 40 * r * std::sin(angle), 60 - 40 * r * std::cos(angle));
            // Points on the outline, a hair inside and outside it.
            EXPECT_TRUE(path.contains(QPointF(50, 60) + (point - QPointF(50, 60)) * 0.98)) << d << " at " << angle;
            EXPECT_FALSE(path.contains(QPointF(50, 60) + (point - QPointF(50, 60)) * 1.04)) << d << " at " << angle;
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(body_outlines::radius(spec, nan, nan), body_outlines::radius(spec, 0, 0)) << d;
    }
}

// The shapes that tell the cues apart: an ink drop comes to a point at its top, a seed to
// one at its foot, a slime sits flat on its foot, a screen's case has corners.
TEST(BodyOutlinesTest, EachCueHasItsShape)
{
    const auto at = [](BodyDetail detail, double angle) { return body_outlines::radius(carrying(detail), angle); };
    // A point: the outline falls off at once either side of it, as a round end would not.
    EXPECT_DOUBLE_EQ(at(BodyDetail::inkDrop, 0), 1.0);
    EXPECT_LT(at(BodyDetail::inkDrop, 0.05), 0.97);
    EXPECT_LT(at(BodyDetail::inkDrop, pi), 0.8);
    EXPECT_DOUBLE_EQ(at(BodyDetail::seed, pi), 1.0);
    EXPECT_LT(at(BodyDetail::seed, pi - 0.05), 0.97);
    EXPECT_LT(at(BodyDetail::seed, 0), 0.95);
    for (const double angle : { pi - 0.5, pi - 0.2, pi, pi + 0.3 })
        EXPECT_NEAR(-at(BodyDetail::slime, angle) * std::cos(angle), 0.7, 1e-9) << angle;
    EXPECT_GT(at(BodyDetail::slime, 2.1), at(BodyDetail::slime, 0.0));
    EXPECT_GT(at(BodyDetail::screen, pi / 4), 1.05 * at(BodyDetail::screen, pi / 2));
    // A cue without a shape of its own keeps the style's body shape.
    EXPECT_DOUBLE_EQ(at(BodyDetail::leaf, 0.3), 1.0);
}

}
}
