#include "pet/rig/procedural/worn_props.h"

#include "pet/rig/eye_fit.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/mouth_part.h"
#include "pet/rig/pose_figures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/numbers.h"

#include <algorithm>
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

namespace {

// How far above their still place the eyes' tops reach in this pose: some gestures lift the
// face on the head, tilt it and open the eyes wider, while what is worn on the head stays.
double eyesRise(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config, const Pose& pose)
{
    const eye_fit::Extent eye = eye_fit::extent(spec, config);
    const PoseFigures figures(pose);
    const double lifted = std::max(0.0, frame.bodyOffset.y() - frame.featureOffset.y());
    const double taller = finiteOr(pose[Channel::eyeSquash], 1.0)
        * std::max(figures.eyeHeight(Side::left), figures.eyeHeight(Side::right));
    const double grown = std::max(0.0, taller - 1) * eye.above * frame.eyeRadius;
    // The tilt turns the features about the face's centre: an eye's outer edge rises most.
    const double tilt = std::abs(std::sin(finiteOr(pose[Channel::headTilt], 0.0)));
    const double turned = tilt * (frame.eyeSpacing + eye.across * frame.eyeRadius);
    return finiteOr(lifted + grown + turned, 0.0);
}

}

PropFrame propFrame(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config, const Pose& pose,
    double pixel)
{
    PropFrame f {
        .head = frame.headCentre(),
        .unit = frame.unit,
        .spacing = frame.eyeSpacing,
        .top = head_top::of(frame, spec, config, pixel),
        .mouth = mouthMount(frame, spec, config, pose),
    };
    // What passes over the eyes makes way for them.
    f.top.aboveEyes -= eyesRise(frame, spec, config, pose);
    return f;
}

namespace props {

namespace {

// Units above its place a head prop starts from as it is put on.
constexpr double putOnFrom = 1.5;

}

double lifted(double unit, double m)
{
    return putOnFrom * (1 - m) * unit;
}

QPointF crownBase(const PropFrame& f, double m)
{
    const QPointF rest = f.top.crown;
    return { rest.x(), rest.y() - lifted(f.unit, m) };
}

QPointF hatBase(const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF rest = f.top.crown;
    return { rest.x(), rest.y() - 0.13 * u - lifted(u, m) - 0.1 * u * std::sin(std::numbers::pi * m) };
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

namespace {

// Whether a disc of radius `r` about `centre` reaches into the right eye, the room kept
// around it included.
bool intoRightEye(const PropFrame& f, QPointF centre, double r)
{
    const double inner = f.head.x() + 2 * f.spacing - f.top.eyesOut;
    const double outer = f.head.x() + f.top.eyesOut;
    return centre.x() + r > inner && centre.x() - r < outer && centre.y() - r < f.top.belowEyes;
}

}

QPointF snotCentre(const PropFrame& f, double radius)
{
    const MouthMount& mouth = f.mouth;
    const QPointF beside(mouth.anchor.x() + 0.55 * mouth.size + 0.78 * radius,
        mouth.anchor.y() - 0.2 * f.unit - 0.42 * radius);
    // Its outline reaches past the radius by half its width.
    const double reach = radius + std::max(0.0175 * f.unit, 0.035 * radius);
    if (!intoRightEye(f, beside, reach))
        return beside;
    return { beside.x(), f.top.belowEyes + reach };
}

namespace {

// Half the width of the headset's band with its ink, and the room it keeps over the eyes
// beyond what any prop keeps, face units: a band lying along an eye's top reads as its lid.
constexpr double bandHalfWidth = 0.23;
constexpr double bandRoom = 0.25;
// Halvings of a search along the band: well under a pixel on any pet.
constexpr int bandHalvings = 24;

// How square the band's shoulders are, 0..1: round over a head about as tall above the
// cups as they lie apart, pointed over a tall one, so that the band follows its sides up
// to the top rather than standing off them as a hoop.
double shouldersOver(double height, double reach)
{
    constexpr double round = 1.36;
    constexpr double pointed = 1.5;
    if (!(reach > 0))
        return 1.0;
    return clampTo((pointed - height / reach) / (pointed - round), 0.0, 1.0);
}

// Along the band's left half (t 0..0.5), x from the middle in reaches, and the shares of
// the end's and the control's height in its height.
struct BandPoint {
    double x = 0.0;
    double ofEnd = 0.0;
    double ofPull = 0.0;
};

BandPoint bandAt(double t, double shoulders)
{
    const double s = 1 - t;
    return { -s * s * s - 3 * shoulders * s * s * t + 3 * shoulders * s * t * t + t * t * t, s * s * s + t * t * t,
        3 * s * t };
}

// Where along the band's left half it passes `x` reaches left of the middle (0..1).
double bandPassing(double x, double shoulders)
{
    double outside = 0.0;
    double inside = 0.5;
    for (int i = 0; i < bandHalvings; ++i) {
        const double t = (outside + inside) / 2;
        (bandAt(t, shoulders).x < -x ? outside : inside) = t;
    }
    return inside;
}

}

Headset headset(const PropFrame& f)
{
    const double u = f.unit;
    Headset h { .middle = f.top.crown.x(), .reach = f.top.sides, .cupHeight = 0.85 * u };
    h.cupY = f.top.eyeY + 0.1 * u;
    const double end = h.cupY - 0.35 * h.cupHeight;
    // The band rests on the head's top: its middle, half way along, lies there.
    double pull = (f.top.crown.y() - 0.35 * u - 0.25 * end) / 0.75;
    const double shoulders = shouldersOver(end - (0.25 * end + 0.75 * pull), h.reach);
    // Over the eyes' middles, where they are highest, the band keeps clear of them.
    for (const double side : { -1.0, 1.0 }) {
        const double out = std::abs(f.head.x() + side * f.spacing - h.middle);
        if (!(h.reach > 0) || out >= h.reach)
            continue;
        const BandPoint over = bandAt(bandPassing(out / h.reach, shoulders), shoulders);
        if (!(over.ofPull > 1e-6))
            continue;
        const double clear = f.top.aboveEyes - (bandHalfWidth + bandRoom) * u;
        pull = std::min(pull, (clear - end * over.ofEnd) / over.ofPull);
    }
    h.bandEnd = { h.middle - h.reach, end };
    h.pull = { h.middle - shoulders * h.reach, pull };
    h.top = 0.25 * end + 0.75 * pull;
    // Beside the mouth, and low enough that the boom's bend passes under the eyes.
    const MouthMount& mouth = f.mouth;
    h.mic = { mouth.anchor.x() - 1.1 * mouth.size, std::max(mouth.anchor.y(), f.top.belowEyes + 0.45 * u) };
    return h;
}

std::optional<double> restingTop(const PropFrame& f, const WornProps& worn)
{
    const double u = f.unit;
    const double hat = hatBase(f, 1).y() - (hatCone + 0.02 + inkWidth) * u;
    // The least y of a prop's ink where it rests, for the props worn on the head.
    const auto topOf = [&](FaceProp prop) -> std::optional<double> {
        if (prop == FaceProp::crown)
            return crownBase(f, 1).y() - (crownTeeth + inkWidth) * u;
        if (prop == FaceProp::partyHat)
            return hat - partyPompom * u;
        if (prop == FaceProp::santaHat)
            return hat - santaPompom * u;
        if (prop == FaceProp::headset)
            return headset(f).top - bandHalfWidth * u;
        return std::nullopt;
    };
    std::optional<double> top;
    for (int i = 0; i < worn.count; ++i) {
        const WornProp& prop = worn.props[static_cast<std::size_t>(i)];
        const std::optional<double> reached = prop.amount > 0.01 ? topOf(prop.prop) : std::nullopt;
        if (reached)
            top = std::min(top.value_or(*reached), *reached);
    }
    return top;
}

QPointF Blower::curlCentre() const
{
    const QPointF tip = spine(1);
    const QPointF toTip = tip - spine(0.94);
    const double reach = std::hypot(toTip.x(), toTip.y());
    return tip + (reach < 0.01 ? QPointF(1, 0) : toTip / reach) * curlRadius;
}

Blower blower(double unit, double m, double blow)
{
    const double full = 2.3 * unit;
    const double length = full * m * (0.8 * blow * blow + 0.2);
    const double unrolled = full > 0 ? clampTo(length / full, 0.0, 1.0) : 0.0;
    const double curled = 1 - unrolled;
    return { length, unrolled, 0.638 * unit * curled, 0.46 * unit * curled - 0.1 * unit * unrolled };
}

QPointF blowerStart(const PropFrame& f)
{
    return { f.mouth.anchor.x() + 0.06 * f.mouth.size, f.mouth.anchor.y() };
}

Blower blower(const PropFrame& f, double m)
{
    Blower shape = blower(f.unit, m, f.mouth.blow);
    if (!(shape.curlRadius > 0))
        return shape;
    const QPointF start = blowerStart(f);
    const double cos = std::cos(blowerTurn);
    const double sin = std::sin(blowerTurn);
    // The curl with its ink.
    const double reach = shape.curlRadius + 0.0715 * f.unit;
    const auto clear = [&](double rise) {
        Blower tried = shape;
        tried.rise = rise;
        const QPointF c = tried.curlCentre();
        return !intoRightEye(f, start + QPointF(c.x() * cos - c.y() * sin, c.x() * sin + c.y() * cos), reach);
    };
    if (clear(shape.rise))
        return shape;
    // It curls up as far as the eye leaves room, or down as far as it rose.
    double low = -std::abs(shape.rise);
    double high = shape.rise;
    for (int i = 0; i < bandHalvings && clear(low); ++i) {
        const double rise = (low + high) / 2;
        (clear(rise) ? low : high) = rise;
    }
    shape.rise = low;
    return shape;
}

}

}
