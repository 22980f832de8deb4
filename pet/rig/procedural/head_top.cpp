#include "pet/rig/procedural/head_top.h"

#include "pet/rig/body_outlines.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/face_frame.h"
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
        // The user's own shape is placed as the round body that stands in for it.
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
double sideAt(const Outline& outline, double y, double side)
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
    } else {
        const Outline outline = plainOutline(frame, spec);
        const double corner = seatShare * crownHalfWidth * u;
        const double seat = std::max(topAt(outline, head.x() - corner), topAt(outline, head.x() + corner));
        // A head drawn up to a point wears its crown perched on the point, which would
        // otherwise rise inside it, hidden: the ink of the crown's base ends at the tip, so
        // the point shows whole.
        const double point = topAt(outline, head.x());
        top.crown.setY(seat - point > pointRise * u ? point - props::inkWidth * u : seat);
        const double sides = (sideAt(outline, eyeY, -1) + sideAt(outline, eyeY, 1)) / 2;
        top.sides = std::max(top.sides, sides);
    }
    // Nothing worn on the head comes down onto the eyes.
    top.crown.setY(std::min(top.crown.y(), top.aboveEyes));
    return top;
}

}
