#pragma once

#include "toolkit/argb.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <span>

// What every family's pictures are painted with, so that they share one look: light from
// the upper left, soft shading, and a line of one weight per family drawn the same way.
namespace pemmo {

class Canvas;

namespace art {

// The direction light comes from, and the one it falls toward.
inline constexpr QPointF towardLight { -0.55, -0.83 };

// A material's colours: its lit side, its own colour, its side turned away from the light,
// and the line round it.
struct Palette {
    Argb light = 0;
    Argb base = 0;
    Argb shade = 0;
    Argb line = 0;
};

// How a shape is shaded. Depths are shares of the shape's smaller side.
struct Shading {
    // Strength (0..1) of the soft shadow along the edge turned away from the light.
    double core = 0.55;
    // Strength of the light along the lit edge.
    double rim = 0.35;
    // Strength of the soft sheen near the lit edge; 0 for a matt surface.
    double sheen = 0.35;
    // How far the shadow and the rim light reach in from the edge.
    double depth = 0.16;
    // How soft the shadow's inner edge is, as a share of its depth: small for cel shading.
    double softness = 0.45;
    // Whether the body colour runs from the lit side to the shadow side, or lies flat.
    bool gradient = true;
};

// Light, even shading for flat, printed looks.
inline constexpr Shading flatShading { .core = 0.3, .rim = 0.0, .sheen = 0.0, .depth = 0.1 };
// Cel shading for inked looks: a crisp shadow band and a small shine.
inline constexpr Shading celShading {
    .core = 0.75, .rim = 0.0, .sheen = 0.45, .depth = 0.16, .softness = 0.04, .gradient = false
};

// Fills the shape in its colours lit from the upper left: a gradient from the lit side to
// the shadow side, a soft core shadow along the far edge, a rim of light along the near
// one and a soft sheen.
void fillShaded(Canvas& canvas, const QPainterPath& shape, const Palette& palette, const Shading& shading = {});
// Fills and outlines the shape.
void paintShape(Canvas& canvas, const QPainterPath& shape, const Palette& palette, double lineWidth,
    const Shading& shading = {});
// A stroke with round caps and joins.
void strokeLine(Canvas& canvas, const QPainterPath& path, Argb color, double width);
// Ink that shows only outside the shape once the shape is filled over it: the shape grown
// by `width`, in `ink`.
void inkBehind(Canvas& canvas, const QPainterPath& shape, Argb ink, double width);
// Makes what was painted so far fade out toward `root`, fully gone within `inner` and
// untouched beyond `outer`: a piece whose root lies on the body melts into it.
void fadeToward(Canvas& canvas, QPointF root, double inner, double outer);
// Makes what was painted so far fade out along the line from `from` (untouched) to `to`
// (gone), and stay gone beyond it.
void fadeAlong(Canvas& canvas, QPointF from, QPointF to);
// A soft, blurred spot of colour (a shadow on the ground, a glow, a cheek).
void softSpot(Canvas& canvas, const QRectF& oval, Argb color, double blur);

// The colour `t` (0..1) of the way from `from` to `to`, alpha included.
Argb mix(Argb from, Argb to, double t);
// A four-pointed sparkle.
void paintSparkle(Canvas& canvas, QPointF at, double size, Argb color);

// Shapes.
// A smooth closed curve through the points (a Catmull-Rom spline); `tension` 1 is the
// usual spline, less pulls the curve tighter to the straight lines.
QPainterPath smoothClosed(std::span<const QPointF> points, double tension = 1.0);
// A smooth open curve through the points.
QPainterPath smoothOpen(std::span<const QPointF> points, double tension = 1.0);
// A rounded superellipse: `power` 2 is an ellipse, more is squarer.
QPainterPath superellipse(QPointF centre, double radiusX, double radiusY, double power);
// A tube from `from` to `to` with round ends of the given radii.
QPainterPath capsule(QPointF from, QPointF to, double fromRadius, double toRadius);
// A tapered tube along a quadratic curve through `bend`, round at both ends.
QPainterPath taperedTube(QPointF from, QPointF bend, QPointF to, double fromRadius, double toRadius);
// A rounded triangle: the corners pulled in by `round` of each side.
QPainterPath roundedTriangle(QPointF a, QPointF b, QPointF c, double round);
// The path mirrored about the vertical line x = `axisX`.
QPainterPath mirrored(const QPainterPath& path, double axisX);
QPointF mirrored(QPointF point, double axisX);
// An oval.
QPainterPath oval(QPointF centre, double radiusX, double radiusY);
// A five-pointed star with rounded points.
QPainterPath roundStar(QPointF centre, double outer, double inner, double round, double turn = 0.0);

}

}
