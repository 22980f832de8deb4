#pragma once

#include "pet/core/face_prop.h"

#include <QPointF>

namespace pemmo {

class Canvas;

// Where a ground prop or keepsake stands: the foot of the drawing, its size in points, and
// whether the drawing fits inside the view.
struct GroundSpot {
    QPointF position;
    double size = 0.0;
    bool visible = false;

    bool operator==(const GroundSpot&) const = default;
};

// Whether the prop has a keepsake drawing (the props that stand on the ground).
[[nodiscard]] bool hasKeepsakeDrawing(FaceProp prop);

// The prop's keepsake drawing at `amount` (0..1) with its foot on the spot, over a soft
// shadow: nothing on a spot that is not visible or when size x amount is half a point or
// less; a prop without a keepsake drawing gets only the shadow.
void paintKeepsake(Canvas& canvas, FaceProp prop, const GroundSpot& spot, double amount);

// The keepsake drawing with its foot at `foot`, as from a visible spot of `size`: for the
// desk window, which stands the pet's keepsake on the desktop beside it.
void paintKeepsakeAt(Canvas& canvas, FaceProp prop, QPointF foot, double size, double amount);

}
