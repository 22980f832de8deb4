/*
 * Checks easeOutBack at and beyond its ends, then compares the curve behind it with points
 * computed independently from the Bezier formula.
 */
#include "toolkit/timing_curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace pemmo {
namespace {

TEST(TimingCurve, EaseOutBackEndsAndClamps)
{
    struct Case {
        double x, y;
    };
    // Input outside 0 to 1 is clamped to the nearer end, and NaN, which compares false with
    // everything, must give 0.
    const Case cases[] = {
        { 0.0, 0.0 }, { 1.0, 1.0 }, { -0.5, 0.0 }, { 1.5, 1.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(easeOutBack(c.x), c.y) << c.x;
}

TEST(TimingCurve, FollowsTheBezierAndOvershoots)
{
    // Points on the curve straight from its parameter form: at(x(t)) must give y(t).
    const TimingCurve& curve = easeOutBackCurve;
    // One coordinate of a cubic Bezier from 0 to 1 with control values a and b; at t = 0.5 it is
    // 0.375a + 0.375b + 0.125.
    const auto coord = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * a * u * u * t + 3 * b * u * t * t + t * t * t;
    };
    double peak = 0;
    for (int i = 1; i < 100; ++i) {
        const double t = i / 100.0;
        const double x = coord(curve.x1, curve.x2, t);
        const double y = coord(curve.y1, curve.y2, t);
        EXPECT_NEAR(curve.at(x), y, 1e-6) << t;
        peak = std::max(peak, y);
    }
    // The curve passes its target by 5 to 15 percent before it settles at 1.
    EXPECT_GT(peak, 1.05);
    EXPECT_LT(peak, 1.15);
    EXPECT_GT(easeOutBack(0.5), 1.0);
}

}
}
