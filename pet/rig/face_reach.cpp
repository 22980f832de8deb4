#include "pet/rig/face_reach.h"

#include "pet/core/mouth_shape.h"
#include "pet/rig/mouth_part.h"
#include "pet/rig/part.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/mouth_form.h"

#include <algorithm>
#include <cmath>

namespace pemmo::face_reach {

namespace {

// Canvas units of room for anti-aliased edges and round caps.
constexpr double inkSlack = 2;
// An eye draws within this many of its sizes (its radius grown by its width, height and
// squash, whichever is largest) of its centre to either side and below: a heart or a star
// swapped in, the glow around its outline, lashes and a squint's caret.
constexpr double eyeSpan = 1.6;
// And above, with a brow raised and tilted over it.
constexpr double eyeRise = 2.2;

double finiteAbs(double value, double fallback)
{
    return std::isfinite(value) ? std::abs(value) : fallback;
}

// The box around the largest of the mouth forms, in mouth sizes: half its width, and how
// far it reaches above and below its centre, its line, curve, tilt and a hanging tongue
// included.
struct MouthBox {
    double half = 0;
    double up = 0;
    double down = 0;
};

MouthBox largestMouth()
{
    MouthBox box;
    for (int i = 0; i < mouthShapeCount; ++i) {
        const MouthForm& f = mouthForm(static_cast<MouthShape>(i));
        const double line = 1.5 * f.weight;
        const double bend = 0.3 * (std::abs(f.curve) + std::abs(f.tilt));
        const double opening = f.upper + f.lower + bend;
        const double hanging = std::max(f.tongue - 1, 0.0) * opening;
        box.half = std::max(box.half, f.halfWidth + line);
        box.up = std::max(box.up, f.upper + bend + line);
        box.down = std::max(box.down, f.lower + bend + hanging + line);
    }
    return box;
}

}

QRectF eye(const PartContext& context, bool left)
{
    const FaceFrame& frame = context.frame;
    const PoseFigures figures(context.pose);
    const Side side = left ? Side::left : Side::right;
    const double r = finiteAbs(frame.eyeRadius, 0);
    const double height = context.spec.eyeAspect * std::max(1.0, finiteAbs(context.pose[Channel::eyeSquash], 1))
        * finiteAbs(figures.eyeHeight(side), 1);
    const double e = r * std::max({ 1.0, finiteAbs(figures.eyeWidth(side), 1), height });
    const QPointF c = frame.eyeCentre(left);
    const double span = e * eyeSpan + inkSlack;
    return QRectF(QPointF(c.x() - span, c.y() - e * eyeRise - inkSlack), QPointF(c.x() + span, c.y() + span));
}

QRectF mouth(const PartContext& context)
{
    static const MouthBox largest = largestMouth();
    const double size = finiteAbs(context.frame.unit * context.spec.mouthScale * context.config.mouthSize, 0);
    const QPointF c = mouthAnchor(context.frame, context.spec);
    return QRectF(QPointF(c.x() - largest.half * size, c.y() - largest.up * size),
        QPointF(c.x() + largest.half * size, c.y() + largest.down * size))
        .adjusted(-inkSlack, -inkSlack, inkSlack, inkSlack);
}

QRectF inked(const QRectF& rect)
{
    return rect.adjusted(-inkSlack, -inkSlack, inkSlack, inkSlack);
}

}
