/*
 * Checks the easing curves at points where their value can be worked out by hand: ends, peaks,
 * halfway marks and inputs outside 0 to 1. A table of named calls covers single values, and a scan
 * finds the small undershoot of blink that no single point would show.
 */
#include "toolkit/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace pemmo {
namespace {

TEST(Curves, ValuesAtTheirPoints)
{
    struct Case {
        const char* name;
        std::function<double()> curve;
        double expected;
        // A tolerance of 0 asks for the exact value. A NaN fails under any tolerance, so the rows
        // with no fall or release left also guard against a division of zero by zero.
        double tolerance;
    };
    // Where the numbers come from: hold rises over the first 0.2, so 0.1 gives 0.5, and falls from
    // 0.6 to 1, so 0.8 gives (1 - 0.8) / 0.4 = 0.5. The pop rows at 0.187 and 0.154 are 85% and
    // 70% of an attack of 0.22. The overlapping row has its release start at 1 - 0.2 = 0.8, before
    // the attack ends at 0.9; at 0.85 the fall has 0.15 / 0.2 = 0.75 left, and 0.75 cubed is
    // 0.421875.
    const Case cases[] = {
        { "hump(0)", [] { return curves::hump(0); }, 0, 1e-12 },
        { "hump(0.5)", [] { return curves::hump(0.5); }, 1, 1e-12 },
        { "hump(1)", [] { return curves::hump(1); }, 0, 1e-12 },
        { "snap(0)", [] { return curves::snap(0); }, 0, 1e-12 },
        { "snap(0.5)", [] { return curves::snap(0.5); }, 0.875, 1e-12 },
        { "snap(1)", [] { return curves::snap(1); }, 1, 1e-12 },
        { "tremor, a quarter swing", [] { return curves::tremor(0.25, 1 / 2.6); }, 1, 1e-12 },
        { "tremor(0)", [] { return curves::tremor(0, 3); }, 0, 1e-12 },
        { "hold rising", [] { return curves::hold(0.1, 0.2, 0.6); }, 0.5, 1e-12 },
        { "hold(0.5)", [] { return curves::hold(0.5, 0.2, 0.6); }, 1, 1e-12 },
        { "hold falling", [] { return curves::hold(0.8, 0.2, 0.6); }, 0.5, 1e-12 },
        { "hold(1)", [] { return curves::hold(1, 0.2, 0.6); }, 0, 1e-12 },
        { "hold before the start", [] { return curves::hold(-0.1, 0.2, 0.6); }, 0, 0 },
        { "hold with no fall left", [] { return curves::hold(1, 0.2, 1); }, 0, 0 },
        { "blink(0)", [] { return curves::blink(0); }, 0, 1e-12 },
        { "blink closed", [] { return curves::blink(0.32); }, 1, 1e-12 },
        { "blink(1)", [] { return curves::blink(1); }, 0, 1e-12 },
        { "pop(0)", [] { return curves::pop(0); }, 0, 1e-12 },
        { "pop overshoot", [] { return curves::pop(0.187); }, 1.18, 1e-9 },
        { "pop at 70% of the attack", [] { return curves::pop(0.154); }, 1, 1e-9 },
        { "pop end of attack", [] { return curves::pop(0.22); }, 1, 1e-12 },
        { "pop(0.5)", [] { return curves::pop(0.5); }, 1, 0 },
        { "pop halfway down", [] { return curves::pop(0.94); }, 0.125, 1e-9 },
        { "pop(1)", [] { return curves::pop(1); }, 0, 1e-12 },
        { "pop below 0", [] { return curves::pop(-0.5); }, 0, 0 },
        { "pop above 1", [] { return curves::pop(1.5); }, 0, 1e-12 },
        // With attack past the start of the release, the fall takes over early.
        { "pop overlapping", [] { return curves::pop(0.85, 0.9, 0.2); }, 0.421875, 1e-12 },
        { "pop with no release", [] { return curves::pop(1, 0.22, 0); }, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve(), c.expected, c.tolerance) << c.name;
}

TEST(Curves, BlinkDipsJustBelowZeroBeforeTheEnd)
{
    double lowest = 1;
    double lowestAt = 0;
    // The scan starts at 0.32, where the eye is closed, and goes in steps of 0.001 to the end. The
    // strict comparison keeps the first of equal minima.
    for (int i = 320; i <= 1000; ++i) {
        const double x = i / 1000.0;
        if (curves::blink(x) < lowest) {
            lowest = curves::blink(x);
            lowestAt = x;
        }
    }
    EXPECT_NEAR(lowest, -0.0025, 0.0005);
    EXPECT_NEAR(lowestAt, 0.98, 0.01);
}

}
}
