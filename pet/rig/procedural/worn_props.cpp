#include "pet/rig/procedural/worn_props.h"

#include "pet/rig/face_frame.h"
#include "pet/rig/mouth_part.h"
#include "pet/rig/pose_figures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <numbers>

namespace pemmo {

MouthMount mouthMount(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config, const Pose& pose)
{
    const bool blowing = PoseFigures(pose).mouthFigure() == MouthShape::blow;
    return {
        .anchor = mouthAnchor(frame, spec),
        .size = frame.unit * spec.mouthScale * config.mouthSize,
        .blow = blowing ? finiteOr(pose[Channel::mouthShape], 0.0) : 0.0,
    };
}

QRectF propBodyRect(const FaceFrame& frame, const EyeStyleSpec& spec)
{
    if (spec.texture)
        return frame.fit(*spec.texture);
    const QPointF centre = frame.headCentre() + QPointF(0, 0.62 * frame.unit);
    const double half = frame.bodyRadius;
    return { centre.x() - half, centre.y() - half, 2 * half, 2 * half };
}

GroundSpot firstGroundSpot(const QRectF& body, double unit, QSizeF view)
{
    const double b = 0.5 * unit;
    const QPointF at(body.right() - 0.95 * b, body.bottom() - 0.3 * b);
    return { at, b, view.width() >= at.x() + 1.1 * b && view.height() >= at.y() + 0.4 * b };
}

WornProps wornProps(const Wardrobe& wardrobe, const GroundSpot& first, EyeSurface surface, bool crownProps)
{
    WornProps worn;
    int grounded = 0;
    const int count = clampTo(wardrobe.count(), 0, Wardrobe::capacity);
    for (int i = 0; i < count; ++i) {
        const std::optional<FaceProp> prop = facePropAt(wardrobe.props()[i]);
        if (!prop)
            continue;
        const PropAnchor anchor = propAnchor(*prop);
        if (anchor == PropAnchor::crown && !crownProps)
            continue;
        if (anchor == PropAnchor::ground && surface == EyeSurface::floating)
            continue;
        GroundSpot spot = first;
        if (anchor == PropAnchor::ground)
            spot.position.rx() -= grounded++ * 1.35 * first.size;
        worn.props[worn.count++] = { *prop, clampTo(finiteOr(wardrobe.amounts()[i], 0.0), 0.0, 1.0), spot };
    }
    return worn;
}

bool wornOnHead(const Wardrobe& wardrobe)
{
    const int count = clampTo(wardrobe.count(), 0, Wardrobe::capacity);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::optional<FaceProp> prop = facePropAt(wardrobe.props()[at]);
        if (prop && propAnchor(*prop) == PropAnchor::crown && wardrobe.amounts()[at] > 0.01)
            return true;
    }
    return false;
}

namespace props {

QPointF crownBase(const PropFrame& f, double m)
{
    const QPointF rest = f.top.crown;
    return { rest.x(), rest.y() + 3 * (1 - m) * f.unit };
}

QPointF hatBase(const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF rest = f.top.crown;
    return { rest.x(), rest.y() - 0.13 * u + 3.2 * (1 - m) * u - 0.1 * u * std::sin(std::numbers::pi * m) };
}

double hatTurn(double m)
{
    return (0.65 * (1 - m) + 0.35) * 0.17;
}

QPointF shadesCentre(const PropFrame& f, double m)
{
    return { f.head.x(), f.head.y() - 2.4 * (1 - m) * f.unit };
}

QPointF bowKnot(const PropFrame& f, double m)
{
    return { f.head.x(), f.head.y() + 2.511 * f.unit + 1.2 * (1 - m) * f.unit };
}

QPointF snotCentre(const PropFrame& f, double radius)
{
    const MouthMount& mouth = f.mouth;
    return { mouth.anchor.x() + 0.55 * mouth.size + 0.78 * radius, mouth.anchor.y() - 0.2 * f.unit - 0.42 * radius };
}

Blower blower(double unit, double m, double blow)
{
    const double full = 2.3 * unit;
    const double length = full * m * (0.8 * blow * blow + 0.2);
    const double unrolled = full > 0 ? clampTo(length / full, 0.0, 1.0) : 0.0;
    return { length, unrolled, 0.638 * unit * (1 - unrolled) };
}

}

}
