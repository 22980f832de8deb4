#include "pet/rig/procedural/head_top.h"

#include "pet/rig/body_outlines.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/placed_drawing.h"
#include "pet/rig/procedural/worn_props.h"
#include "pet/style/eye_style_specs.h"

#include <algorithm>
#include <cmath>

namespace pemmo::head_top {

namespace {

// The crown's base rests where the head is this share of the base's width.
constexpr double seatShare = 0.75;
// Halvings of a search along the outline: well under a pixel on any pet.
constexpr int halvings = 24;
// A head's middle rising this far above the crown's seat, face units, is a point.
constexpr double pointRise = 0.5;

// A plain body's still outline, pixels.
struct Outline {
    QPointF centre;
    double radius = 0.0;
    const EyeStyleSpec& spec;

    [[nodiscard]] bool contains(QPointF point) const
    {
        const QPointF d = point - centre;
        // The round body stands in for a custom pet's drawing until it is known.
        const double share = spec.custom ? 1.0 : body_outlines::radius(spec, std::atan2(d.x(), -d.y()));
        return std::hypot(d.x(), d.y()) <= radius * share;
    }
};

// The highest point of the outline straight above `x`: between a point above the whole
// body and the centre's height, where the outline is crossed.
double topAt(const Outline& outline, double x)
{
    double outside = outline.centre.y() - 2 * outline.radius;
    double inside = outline.centre.y();
    if (!outline.contains({ x, inside }))
        return inside;
    for (int i = 0; i < halvings; ++i) {
        const double y = (outside + inside) / 2;
        (outline.contains({ x, y }) ? inside : outside) = y;
    }
    return inside;
}

// How far the outline reaches to one side (`side` -1 or 1) of its centre at height `y`.
double sideAt(const Outline& outline, double y, int side)
{
    double inside = 0.0;
    double outside = 2 * outline.radius;
    if (!outline.contains({ outline.centre.x(), y }))
        return 0.0;
    for (int i = 0; i < halvings; ++i) {
        const double x = (inside + outside) / 2;
        (outline.contains({ outline.centre.x() + side * x, y }) ? inside : outside) = x;
    }
    return inside;
}

Outline plainOutline(const FaceFrame& frame, const EyeStyleSpec& spec)
{
    return { frame.headCentre() + QPointF(0, eye_fit::bodyDrop * frame.unit), frame.bodyRadius, spec };
}

// A custom pet's own drawing, which what it wears rests on in place of the round body.
struct Drawn {
    PlacedDrawing drawing;
    // The head's middle: a column without ink counts its top at its height, as the round
    // outline's does at its centre, and the sides are measured from it.
    QPointF head;
};

double topAt(const Drawn& drawn, double x)
{
    return drawn.drawing.topAt(x).value_or(drawn.head.y());
}

double sideAt(const Drawn& drawn, double y, int side)
{
    return drawn.drawing.runFrom({ drawn.head.x(), y }, side);
}

// Rests the crown on the body's top over the head's middle, and the headset's cups at its
// sides at the eyes' height.
template <typename Body>
void restOn(HeadTop& top, const Body& body, QPointF head, double unit)
{
    const double corner = seatShare * crownHalfWidth * unit;
    const double seat = std::max(topAt(body, head.x() - corner), topAt(body, head.x() + corner));
    // A head drawn up to a point wears its crown perched on the point, which would
    // otherwise rise inside it, hidden: the ink of the crown's base ends at the tip, so
    // the point shows whole.
    const double point = topAt(body, head.x());
    top.crown.setY(seat - point > pointRise * unit ? point - props::inkWidth * unit : seat);
    const double sides = (sideAt(body, top.eyeY, -1) + sideAt(body, top.eyeY, 1)) / 2;
    top.sides = std::max(top.sides, sides);
}

}

HeadTop of(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config, double pixel)
{
    const double u = frame.unit;
    const QPointF head = frame.headCentre();
    const eye_fit::Extent eye = eye_fit::extent(spec, config);
    const double eyeY = head.y() - frame.eyeLift;
    const double room = std::max(eyeClearance * u, std::isfinite(pixel) ? eyeClearancePixels * pixel : 0.0);
    // Past the eyes' outer edges, a cup's half and the room kept.
    const double clearOfEyes = frame.eyeSpacing + eye.across * frame.eyeRadius + cupHalfWidth * u + room;
    HeadTop top { .crown = head,
        .sides = clearOfEyes,
        .eyeY = eyeY,
        .belowEyes = eyeY + eye.below * frame.eyeRadius + room,
        .aboveEyes = eyeY - eye.above * frame.eyeRadius - room,
        .eyesOut = frame.eyeSpacing + eye.across * frame.eyeRadius };
    if (const TextureSpec* texture = spec.texture) {
        if (!texture->crown.isNull())
            top.crown = texture->map(frame.fit(*texture), texture->crown);
        if (texture->sides > 0)
            top.sides = std::max(top.sides, texture->mapLength(frame.fit(*texture), texture->sides));
    } else if (const std::optional<PlacedDrawing> drawing = spec.custom ? PlacedDrawing::of(frame) : std::nullopt) {
        restOn(top, Drawn { *drawing, head }, head, u);
    } else {
        restOn(top, plainOutline(frame, spec), head, u);
    }
    // Nothing worn on the head comes down onto the eyes.
    top.crown.setY(std::min(top.crown.y(), top.aboveEyes));
    return top;
}

}
