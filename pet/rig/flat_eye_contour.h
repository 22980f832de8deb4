#pragma once

#include "pet/core/channel.h"

#include <QPainterPath>

#include <array>

// The outline of an eye whose lids are part of its shape: a twelve-point cubic ellipse
// bent toward two thin lid ribbons as the eye blinks, hoods, squints and slants.
namespace pemmo {

// Twelve points of a closed cubic outline as x0, y0, x1, y1, ... (y down). Point 0 is on
// the curve, then two controls and an end point for each of the four segments.
using FlatPoints = std::array<double, 24>;

// The lid state an eye hands in; the last four fields are read only by flat eyes.
struct FlatEyeState {
    double close = 0.0; // 0 open, 1 shut
    double hood = 0.0; // upper lid lowered
    double tilt = 0.0; // lid slant
    double squash = 1.0; // vertical scale; below 1 squints
    double widthScale = 1.0;
    double heightScale = 1.0;
    double caret = 0.0; // squint into a caret, 0..1
    double pupilScale = 1.0;
    double turnX = 0.0;
    double turnY = 0.0;
    double turnAmount = 0.0;

    bool operator==(const FlatEyeState&) const = default;
};

struct BentLids {
    double closing = 0.0; // 0 open, 1 collapsed onto a band
    double upperBand = 0.0; // weight of the band along the top
    double lowerBand = 0.0; // weight of the band along the bottom (hood and slant)
    FlatPoints points {};
    double verticalScale = 1.0;

    bool operator==(const BentLids&) const = default;
};

struct ContourEye {
    FlatPoints points {};
    // Added to the iris centre's y: the iris sinks as the eye closes and rises as the
    // lower lid pushes up.
    double pupilDrop = 0.0;
    // 0 open, 1 collapsed onto a band: shut or squinting.
    double closing = 0.0;

    bool operator==(const ContourEye&) const = default;
};

// The design eye is 138 x 164 (half-axes 69 and 82).
inline constexpr double flatHalfWidth = 69.0;
inline constexpr double flatHalfHeight = 82.0;

// The cubic ellipse of half-axes a and b about the origin, from the top, clockwise on screen.
[[nodiscard]] FlatPoints flatEllipse(double a, double b);
// The thin crescent along the bottom of the design eye; flipped, along the top.
[[nodiscard]] FlatPoints flatRibbon(bool flipped);
// Design points scaled by (sx, sy), turned by `angle` (radians) and moved to (x, y).
[[nodiscard]] FlatPoints flatPlace(const FlatPoints& points, double x, double y, double angle, double sx, double sy);
// The outline of the points, written into `out` (cleared first).
void flatPathInto(QPainterPath& out, const FlatPoints& points);

// The eye outline for a lid state, about (cx, cy). `side` is +1 for the left eye and -1
// for the right; sx and sy turn design units into pixels; `angle` turns the open ellipse.
[[nodiscard]] BentLids bentLids(const FlatEyeState& state, double angle, double cx, double cy, double side, double sx,
    double sy);
// A layered eye's bent-lid outline of half-width w and half-height v, with its pupil drop.
[[nodiscard]] ContourEye contourEyePoints(const FlatEyeState& state, Side side, double cx, double cy, double w, double v);

}
