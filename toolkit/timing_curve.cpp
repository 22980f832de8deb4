#include "toolkit/timing_curve.h"

#include <cmath>

namespace pemmo {

namespace {

// One coordinate of the Bezier with end points 0 and 1: 3a(1-t)^2 t + 3b(1-t) t^2 + t^3.
double bezier(double a, double b, double t)
{
    const double u = 1.0 - t;
    return 3.0 * a * u * u * t + 3.0 * b * u * t * t + t * t * t;
}

double bezierSlope(double a, double b, double t)
{
    const double u = 1.0 - t;
    return 3.0 * a * u * u + 6.0 * (b - a) * u * t + 3.0 * (1.0 - b) * t * t;
}

}

double TimingCurve::at(double x) const
{
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // x(t) is monotonic for control x values in 0..1. Newton converges in a few steps
    // from t = x; where the slope is flat it falls back to bisection.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, t) - x;
        if (std::abs(error) < 1e-9)
            return bezier(y1, y2, t);
        const double slope = bezierSlope(x1, x2, t);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
        if (t < 0.0 || t > 1.0)
            break;
    }
    double lo = 0.0;
    double hi = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(x1, x2, t);
        if (std::abs(value - x) < 1e-9)
            break;
        if (value < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2.0;
    }
    return bezier(y1, y2, t);
}

}
