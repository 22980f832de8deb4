/*
 * Checks how stretches along given angles add up to one strain with a size and an axis.
 * Contributions are added first, then settle caps the total and moves the visible values towards
 * it. The sum works on logarithms, so a stretch and its inverse cancel exactly.
 */
#include "pet/desk/motion/strain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;

TEST(Strain, IgnoresContributionsWithoutAFiniteStretch)
{
    // At -1 the logarithm of 1 + m is minus infinity, and below that it does not exist.
    const double ignored[] = { 0.0, 4e-4, -4e-4, -1.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity() };
    for (const double m : ignored) {
        Strain strain;
        strain.add(m, 0.3);
        strain.settle(0.01, 1.0);
        EXPECT_EQ(strain.a(), 0.0) << m;
        EXPECT_EQ(strain.b(), 0.0) << m;
        EXPECT_EQ(strain.stretch(), 0.0) << m;
        EXPECT_EQ(strain.axis(), 0.0) << m;
    }
}

TEST(Strain, StretchAlongIsSquashAcrossAndOppositesCancel)
{
    Strain along;
    along.add(0.3, 0.0);
    along.settle(0.01, 1.0);
    Strain across;
    // 1 / 1.3 has the negated logarithm of 1.3, and the quarter turn flips the sign again, so both
    // strains match.
    across.add(1.0 / 1.3 - 1.0, pi / 2.0);
    across.settle(0.01, 1.0);
    EXPECT_NEAR(along.a(), across.a(), 1e-12);
    EXPECT_NEAR(along.b(), across.b(), 1e-12);
    EXPECT_NEAR(along.stretch(), 0.3, 1e-12);

    Strain both;
    both.add(0.3, 0.2);
    both.add(0.3, 0.2 + pi / 2.0);
    both.settle(0.01, 1.0);
    EXPECT_NEAR(both.stretch(), 0.0, 1e-12);
    EXPECT_EQ(both.axis(), 0.0);
}

TEST(Strain, AxisAndTheLargestMagnitude)
{
    Strain strain;
    strain.add(0.5, 0.6);
    // The first settle jumps straight to its target even with no time passed. ln 1.5 is about
    // 0.405, so the cap of 0.2 applies.
    strain.settle(0.0, 0.2);
    EXPECT_TRUE(strain.isSettled());
    EXPECT_NEAR(std::hypot(strain.a(), strain.b()), 0.2, 1e-12);
    EXPECT_NEAR(strain.stretch(), std::exp(0.2) - 1.0, 1e-12);
    EXPECT_NEAR(strain.axis(), 0.6, 1e-12);
    // Later settles follow at 40 per second: no time, no change.
    strain.settle(0.0, 0.2);
    EXPECT_NEAR(std::hypot(strain.a(), strain.b()), 0.2, 1e-12);
    strain.settle(std::numeric_limits<double>::quiet_NaN(), 0.2);
    EXPECT_NEAR(std::hypot(strain.a(), strain.b()), 0.2, 1e-12);
}

}
}
