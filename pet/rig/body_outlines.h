#pragma once

#include <QPainterPath>
#include <QPointF>

namespace pemmo {

struct EyeStyleSpec;

// The outline of a plain body: its style's body shape, or the one the cue it carries gives
// it (a tufted ball of dust, an ink drop, a seed, a nut, a slime spread on its foot, a
// screen's case), as a polar curve about the body's centre. Angles are radians from
// straight up, clockwise on the screen; radii are shares of the body's radius.
namespace body_outlines {

// The outline's radius at `angle`; the phase (radians) wobbles the shapes that move.
[[nodiscard]] double radius(const EyeStyleSpec& spec, double angle, double phase = 0.0);
// A radius the outline never comes inside near `angle`: the outline less its tufts, for
// laying the eyes inside it.
[[nodiscard]] double innerRadius(const EyeStyleSpec& spec, double angle, double phase = 0.0);
// The closed outline about `centre`, from the top, clockwise, written into `out`.
void pathInto(QPainterPath& out, const EyeStyleSpec& spec, QPointF centre, double radiusPx, double phase = 0.0);

}

}
