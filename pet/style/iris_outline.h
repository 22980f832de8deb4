#pragma once

#include "toolkit/enum_names.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pemmo {

// The iris outlines; the index is also the motif id of the iris motif channel.
enum class IrisShape : std::uint8_t { circle, star, heart, flower, slit };

inline constexpr int irisShapeCount = 5;

template<>
struct EnumNaming<IrisShape> {
    static constexpr std::string_view typeName = "IrisShape";
    static constexpr std::array<std::string_view, irisShapeCount> names { "circle", "star", "heart", "flower", "slit" };
};

// Which outline, blending toward which, and how far (0 = all `from`, 1 = all `to`).
struct IrisMorph {
    IrisShape from = IrisShape::circle;
    IrisShape to = IrisShape::circle;
    double amount = 0.0;

    bool operator==(const IrisMorph&) const = default;
};

// How big the outline is: `radius` across, `radius` x `aspect` up and down.
// Kept apart from the morph so a radius can never be passed as a blend amount.
struct IrisSize {
    double radius = 1.0;
    double aspect = 1.0;

    bool operator==(const IrisSize&) const = default;
};

// Polar iris outlines about a centre. Angles are radians from straight up, clockwise
// on the screen (y down): radius r at angle a is (cx + r sin a, cy - r cos a).
class IrisOutline {
public:
    static constexpr int tableSize = 96;
    using Table = std::array<double, tableSize>;

    // The closed outline: an exact ellipse when the morph rests on a circle, else 96
    // points from the top, clockwise, blending the two radii angle by angle.
    static QPainterPath path(QPointF centre, IrisMorph morph, IrisSize size);
    // The same, written into `out` (cleared first) so a caller can reuse its path.
    static void pathInto(QPainterPath& out, QPointF centre, IrisMorph morph, IrisSize size);

    // The shape's radius at the angle; every shape peaks at 1.
    static double radiusAt(IrisShape shape, double angle);

    // A star of unit outer radius with rounded corners: three points per corner
    // (in on the edge, the corner, out on the edge), tips first, from straight up.
    [[nodiscard]] static std::vector<QPointF> softStar(int points, double inner);

    // The heart: a start point and 8 cubic segments (control, control, end), y down,
    // notch at the top (0, -0.4992), tip at the bottom (0, 1).
    static constexpr int heartPointCount = 25;
    static const std::array<QPointF, heartPointCount>& heartPoints();

    // The star and heart radius tables, built on first use.
    static const Table& starTable();
    static const Table& heartTable();

    // The table's radius at the angle, linear between neighbouring entries, wrapping.
    static double lookup(const Table& table, double angle);
    // The farthest crossing of a closed polyline along each of 96 rays from the origin,
    // made symmetric left to right and scaled so the largest entry is 1. With
    // `centre`, the samples are first shifted so their vertical extent is centred.
    [[nodiscard]] static Table tableOf(std::span<const QPointF> samples, bool centre);
};

}
