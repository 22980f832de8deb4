#pragma once

#include "pet/core/channel.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <span>
#include <vector>

namespace pemmo {

struct HandSpec;
struct TextureSpec;

// One hand's (or foot's) pose for a frame. Angles in radians; flip is the share of a
// half turn the hand is turned over.
struct HandPose {
    double angle = 0.0;
    double curl = 0.0;
    double pinch = 0.0;
    double scale = 1.0;
    double flip = 0.0;

    bool operator==(const HandPose&) const = default;
};

// What lays out one hand's outline. The design box is 54 units along the hand by 34
// across; xScale and yScale turn design units into canvas units along and across it.
// Offsets are in canvas units; the edge is in the hand's root frame as (along, across).
struct HandLayout {
    // Root points are pulled onto the body edge so the hand grows out of the body.
    bool attached = false;
    double flip = 0.0;
    double curl = 0.0;
    double angle = 0.0;
    double edgeTilt = 0.0;
    double edgeOffset = 0.0;
    double xScale = 1.0;
    double yScale = 1.0;
    double pinch = 0.0;
    std::span<const QPointF> edge;
    double club = 0.0;
    bool toe = false;
    // Rounds off the root end of a hand that is not attached to an edge.
    bool capRoot = false;
    double oval = 0.0;
    // A custom outline in design units replacing the built-in mitten; empty for the mitten.
    std::span<const QPointF> shape;
};

// The geometry of vector hands and feet: their pose from an arm or leg channel, the
// mitten outline laid out for a frame, and the body edge they grow out of.
namespace hands {

inline constexpr double designLength = 54.0;
inline constexpr double designWidth = 34.0;
inline constexpr double halfWidth = designWidth / 2;
// The channel value at which a raised hand reaches its raised angle.
inline constexpr double raisedValue = 2.3;
// The channel value by which a hand has grown, unpinched and unturned.
inline constexpr double grownValue = 1.196;
inline constexpr int boundarySize = 31;
// Points along the root line that close an outline.
inline constexpr int rootPoints = 5;
inline constexpr int sourceSize = boundarySize + rootPoints;

// The mitten from the upper root corner round the tip to the lower root corner.
[[nodiscard]] const std::array<QPointF, boundarySize>& boundary();
// The mitten closed along the root line.
[[nodiscard]] const std::array<QPointF, sourceSize>& source();
// A custom outline closed the same way, written into `out` (cleared first).
void sourceInto(std::vector<QPointF>& out, std::span<const QPointF> outline);

// Smootherstep of x clamped to 0..1: 6x^5 - 15x^4 + 10x^3.
[[nodiscard]] double ease(double x);
// How upright the raised hand stands, 0..1, from its raised angle.
[[nodiscard]] double uprightOf(const HandSpec& spec);
[[nodiscard]] HandPose poseFor(const HandSpec& spec, double value);

// The root of a side's hand on the picture, in picture pixels.
[[nodiscard]] QPointF rootFor(const HandSpec& spec, const TextureSpec& texture, Side side);
// The body edge near a side's root in that hand's frame, as (along, across) with across
// growing away from the body, picture pixels times `k`; written into `out` (cleared first).
void edgeInto(std::vector<QPointF>& out, const HandSpec& spec, Side side, const TextureSpec& texture, double k);
// The edge's across at `along`, linear between points and level beyond the ends; 0 for none.
[[nodiscard]] double edgeAt(std::span<const QPointF> edge, double along);

// The outline of one hand in its frame (x along the hand), one point per source point;
// written into `out` (cleared first). `scratch` holds a custom outline's source.
void placeInto(std::vector<QPointF>& out, std::vector<QPointF>& scratch, const HandLayout& layout);

// A smooth path through the points: quadratic curves through the midpoints between them,
// ending with a line to the last point; written into `out` (cleared first).
void outlineInto(QPainterPath& out, std::span<const QPointF> points, bool close = true);

// The region outside the body edge, in the root frame (x across, y along), moved by
// -shift across; a positive shift shows more of the hand inside the body. Written into
// `out` (cleared first). An edge of fewer than two points is the straight line through
// (offset, 0) at slope tan(tilt). The region reaches `far` canvas units each way: far
// enough to hold the whole hand, and no farther, since the rasteriser walks every edge
// in full.
void clipPolygonInto(
    std::vector<QPointF>& out, std::span<const QPointF> edge, double offset, double tilt, double shift, double far);
void clipInto(QPainterPath& out, std::vector<QPointF>& scratch, std::span<const QPointF> edge, double offset,
    double tilt, double shift, double far);

}

}
