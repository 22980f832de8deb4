#pragma once

#include "toolkit/enum_names.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace pemmo {

// The plain body outlines; the index keys the peak table.
enum class BodyShape : std::uint8_t { circle, drop, blob, ghost, cat, skull };

inline constexpr int bodyShapeCount = 6;

template<>
struct EnumNaming<BodyShape> {
    static constexpr std::string_view typeName = "BodyShape";
    static constexpr std::array<std::string_view, bodyShapeCount> names { "circle", "drop", "blob", "ghost", "cat", "skull" };
};

// Polar body outlines about a centre, scaled so their farthest point is at the given
// radius. Angles are radians from straight up, clockwise on the screen (y down).
// The phase (radians) animates the drop, the blob and the ghost; 0 draws them still.
class BodyOutline {
public:
    static constexpr int sampleCount = 1280;
    static constexpr int pathPoints = 160;
    using Peaks = std::array<double, bodyShapeCount>;

    // The shape's radius at the angle over its peak: 1 is the outline's farthest reach.
    static double radius(BodyShape shape, double angle, double phase = 0.0);
    // The closed outline: an exact circle for `circle`, else 160 points from the top,
    // clockwise.
    static QPainterPath path(QPointF centre, BodyShape shape, double radiusPx, double phase = 0.0);
    // The same, written into `out` (cleared first) so a caller can reuse its path.
    static void pathInto(QPainterPath& out, QPointF centre, BodyShape shape, double radiusPx, double phase = 0.0);

    // A closed outline of `points` points about `centre`, from the top, clockwise, written
    // into `out` (cleared first): `share(angle)` is its radius at each angle, a share of
    // `radiusPx`.
    template<typename Share>
    static void polarInto(QPainterPath& out, QPointF centre, double radiusPx, int points, const Share& share)
    {
        out.clear();
        out.setFillRule(Qt::WindingFill);
        out.reserve(points + 2);
        for (int i = 0; i < points; ++i) {
            const double theta = i * 2 * std::numbers::pi / points;
            const double r = share(theta) * radiusPx;
            const QPointF point(centre.x() + r * std::sin(theta), centre.y() - r * std::cos(theta));
            if (i == 0)
                out.moveTo(point);
            else
                out.lineTo(point);
        }
        out.closeSubpath();
    }

    // The unscaled radius (1 = the unit circle).
    static double rawRadius(BodyShape shape, double angle, double phase);
    // The largest raw radius of each shape over 1,280 angles at phase 0; built once.
    static const Peaks& peaks();
};

}
