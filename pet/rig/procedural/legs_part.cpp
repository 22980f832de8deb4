#include "pet/rig/procedural/legs_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

struct Limb {
    Side side;
    Channel channel;
};

constexpr std::array<Limb, 2> limbs { { { Side::left, Channel::legLeft }, { Side::right, Channel::legRight } } };

// Body radii a leg's line and keyline reach beyond its shape, with their anti-aliasing.
constexpr double lineReach = 0.1;

// A leg's swing as a turn about its hip (radians, clockwise on the screen), and back: a
// swing turns the foot outward, to the left for the left leg.
double bendOf(Side side, double swing)
{
    return -outwardSign(side) * swing;
}

double swingOf(Side side, double bend)
{
    return -outwardSign(side) * bend;
}

}

LegsPart::Leg LegsPart::place(const LegSpec& spec, const BodyCircle& body, Side side, double swing)
{
    const double s = outwardSign(side);
    const double r = body.radius;
    const double length = r * spec.length;
    const QPointF hip(body.centre.x() + s * r * spec.hipX, body.centre.y() + r * spec.hipY);
    const double phi = std::numbers::pi / 2 - swing;
    const QPointF foot(hip.x() + s * length * std::cos(phi), hip.y() + length * std::sin(phi));
    const double bend = clampTo(std::abs(swing), 0.0, 1.0);
    const double pull = kneePull * length * (restingBend + (1 - restingBend) * bend);
    const double k = length > 0 ? s * pull / length : 0.0;
    const QPointF mid = (hip + foot) / 2;
    const QPointF knee(mid.x() - k * (foot.y() - hip.y()), mid.y() + k * (foot.x() - hip.x()));
    return { hip, knee, foot };
}

ChannelSet LegsPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::legLeft)).set(indexOf(Channel::legRight));
    return set;
}

void LegsPart::paint(const PartContext& context) const
{
    for (const Limb& limb : limbs)
        paintLeg(context, limb.side, finiteOr(context.pose[limb.channel], 0.0));
}

void LegsPart::paintLeg(const PartContext& context, Side side, double swing) const
{
    const LegSpec* spec = context.spec.legs;
    if (!spec)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double halfWidth = body.radius * spec->thickness / 2;
    const Leg leg = place(*spec, body, side, swing);
    ArmsPart::tubeInto(m_shapes[0], leg.hip, leg.knee, leg.foot, tubeSegments, halfWidth, (1 - footTaper) * halfWidth);
    m_shapes[1].clear();
    m_shapes[1].addEllipse(leg.foot, body.radius * spec->foot, body.radius * spec->foot);
    // Used as stored, like the body.
    m_body.paintLimbs(context.canvas, m_shapes, static_cast<Argb>(context.config.faceColor), body.centre, body.radius);
}

int LegsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const LegSpec* spec = context.spec.legs;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    if (!spec || !(r > 0) || !std::isfinite(r))
        return 0;
    const double length = r * spec->length;
    // The leg hanging straight down from its hip, its knee pulled as far as a full swing
    // pulls it (the tube's middle half as far), and its line round it.
    const double halfWidth = r * spec->thickness / 2;
    const double line = lineReach * r;
    const double across = std::max(0.5 * kneePull * length + halfWidth, spec->foot * r) + line;
    const QRectF hanging(QPointF(-across, -halfWidth - line), QPointF(across, length + spec->foot * r + line));
    // A turn of the whole leg by d misplaces its knee by the change of the knee's pull,
    // kneePull x (1 - restingBend) x d x the length at most, and the tube's middle by half
    // of that.
    const double pixels = std::sqrt(std::abs(context.canvas.transform().determinant()));
    const double misplaced = 0.5 * kneePull * (1 - restingBend) * length * pixels;
    const SpriteKey key = SpriteKey().add(r).add(length);
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        const Limb& limb = limbs[i];
        const Leg leg = place(*spec, body, limb.side, 0);
        out[i] = PartSprite { .place = QTransform::fromTranslate(leg.hip.x(), leg.hip.y()),
            .bounds = hanging,
            .key = key.value(),
            .bend = bendOf(limb.side, finiteOr(context.pose[limb.channel], 0.0)),
            .bendSlack = limbBendSlack(misplaced),
            .unplaced = true,
            .ofPaths = true };
    }
    return static_cast<int>(limbs.size());
}

void LegsPart::paintSprite(const PartContext& context, int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Limb& limb = limbs[static_cast<std::size_t>(index)];
    paintLeg(context, limb.side, finiteOr(context.pose[limb.channel], 0.0));
}

void LegsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    const LegSpec* spec = context.spec.legs;
    if (!spec || index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Side side = limbs[static_cast<std::size_t>(index)].side;
    const QPointF hip = place(*spec, BodyCircle::of(context.frame), side, 0).hip;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    // From the body's layer to the leg's own units about its hip, and on to the picture.
    canvas.concat(QTransform::fromTranslate(-hip.x(), -hip.y()) * ownToDevice * canvas.transform().inverted());
    paintLeg(context, side, swingOf(side, bend));
}

}
