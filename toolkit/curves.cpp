#include "toolkit/curves.h"

#include "toolkit/numbers.h"

#include <cmath>
#include <numbers>

namespace pemmo::curves {

namespace {

constexpr double pi = std::numbers::pi;

// Progress through a span that may be empty: a zero-length span is already over.
double through(double part, double span)
{
    return clampTo(finiteOr(part / span, 1.0), 0.0, 1.0);
}

}

double hump(double x)
{
    return std::sin(pi * x);
}

double snap(double x)
{
    const double u = 1.0 - x;
    return 1.0 - u * u * u;
}

double tremor(double x, double seconds)
{
    constexpr double swingsPerSecond = 2.6;
    return std::sin(2.0 * pi * swingsPerSecond * x * seconds);
}

double hold(double x, double rise, double fall)
{
    if (x <= 0.0)
        return 0.0;
    if (x < rise)
        return smoothstep(x / rise);
    if (x < fall)
        return 1.0;
    return 1.0 - smoothstep(through(x - fall, 1.0 - fall));
}

double blink(double x)
{
    constexpr double closedAt = 0.32;
    constexpr double dip = 0.055; // the lid overshoots open a little before settling
    if (x <= closedAt)
        return smoothstep(x / closedAt);
    const double u = clampTo((x - closedAt) / (1.0 - closedAt), 0.0, 1.0);
    return 1.0 - smoothstep(u) - dip * std::sin(pi * u);
}

double pop(double x, double attack, double release)
{
    constexpr double peakAt = 0.7; // share of the attack where the rise first reaches 1
    constexpr double overshoot = 0.18;
    const double t = clampTo(x, 0.0, 1.0);
    // The fall is tested first, so a release that overlaps the attack takes over early.
    if (t >= 1.0 - release)
        return 1.0 - snap(through(t - (1.0 - release), release));
    if (t >= attack)
        return 1.0;
    const double r = t / attack;
    double value = smoothstep(r / peakAt);
    if (r > peakAt)
        value += overshoot * std::sin(pi * (r - peakAt) / (1.0 - peakAt));
    return value;
}

}
