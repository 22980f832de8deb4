#pragma once

// A cubic Bezier timing curve from (0, 0) to (1, 1) through two control points,
// evaluated as y at a given x (progress in, eased progress out).
namespace pemmo {

struct TimingCurve {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 1.0;
    double y2 = 1.0;

    bool operator==(const TimingCurve&) const = default;

    // y at progress x; x is clamped to 0..1 (NaN reads as 0), so the ends are exactly 0 and 1.
    [[nodiscard]] double at(double x) const;
};

// The standard ease-out-back: rises past 1 (about 1.1) and settles back.
inline constexpr TimingCurve easeOutBackCurve { 0.175, 0.885, 0.32, 1.275 };

[[nodiscard]] inline double easeOutBack(double x)
{
    return easeOutBackCurve.at(x);
}

// The standard ease-out (fast, then settling) and ease-in-out (slow at both ends).
inline constexpr TimingCurve easeOutCurve { 0.0, 0.0, 0.58, 1.0 };
inline constexpr TimingCurve easeInOutCurve { 0.42, 0.0, 0.58, 1.0 };

}
