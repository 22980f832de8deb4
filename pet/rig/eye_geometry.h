#pragma once

#include "pet/style/eye_style_specs.h"

#include <QPainterPath>
#include <QPointF>

#include <optional>
#include <span>
#include <vector>

// The shapes of a layered eye: its outlines, its lids and the ribbons its liner, lashes
// and brows are filled as. Canvas pixels, y down.
namespace pemmo {

// How a lid's edge runs across the eye.
enum class LidEdge : std::uint8_t { level, slanted, curved };

// The one place that says which edge each lid style draws: a covering lid curves like a
// real lid; a bent-lid outline already bends its top, so its hood lid trims it flat; a
// folding eye's hood slants along the fold without bulging into it.
[[nodiscard]] constexpr LidEdge lidEdgeFor(LidStyle style)
{
    switch (style) {
    case LidStyle::none:
    case LidStyle::cover:
        return LidEdge::curved;
    case LidStyle::contour:
        return LidEdge::level;
    case LidStyle::fold:
        return LidEdge::slanted;
    }
    return LidEdge::curved;
}

// What the lids of one eye cover, about the eye centre.
struct LidGeometry {
    QPointF centre;
    double halfWidth = 0.0; // a
    double halfHeight = 0.0; // b
    double close = 0.0;
    double tilt = 0.0;
    double hood = 0.0;
    // How far the lids reach beyond the eye.
    double overhang = 0.0;

    bool operator==(const LidGeometry&) const = default;
};

// 0 below e0 to 1 above e1, smoothly; a step at e1 when e0 >= e1.
[[nodiscard]] double smoothstepBetween(double e0, double e1, double x);
// The base gaze moved toward the pose's gaze by `weight`; the base alone at weight <= 0.
[[nodiscard]] QPointF blendGaze(QPointF base, QPointF poseGaze, double weight);

// The open outline of a shape; `left` mirrors the asymmetric shapes toward the face's
// middle. Written into `out` (cleared first).
void eyePathInto(QPainterPath& out, QPointF p, EyeShape shape, bool left, double a, double b);
// A flattened eye band bent down by `bulge`.
void foldedEyePathInto(QPainterPath& out, QPointF p, double a, double b, double bulge);
// The lids of a style with `edge`; false (and `out` empty) when there are none.
bool lidPathInto(QPainterPath& out, LidEdge edge, LidStyle style, const LidGeometry& lids);

// Each lid on its own, with the edge it draws across the eye as an open curve; a path is
// empty where its lid is missing.
struct LidShapes {
    QPainterPath upper;
    QPainterPath lower;
    QPainterPath upperEdge;
    QPainterPath lowerEdge;
};
// The lids as `lidPathInto` lays them out, one by one; false (all empty) when there are none.
bool lidShapesInto(LidShapes& out, LidEdge edge, LidStyle style, const LidGeometry& lids);
// The y of the curved upper lid's edge at x; none when there is no upper lid.
[[nodiscard]] std::optional<double> upperLidEdge(const LidGeometry& lids, double x);

// `count` points evenly along the first contour of the path (none when it has no length).
void contourPointsInto(std::vector<QPointF>& out, const QPainterPath& path, int count);
// A closed outline around the points, each point `halfWidths` to either side.
void ribbonInto(QPainterPath& out, std::span<const QPointF> points, std::span<const double> halfWidths);

}
