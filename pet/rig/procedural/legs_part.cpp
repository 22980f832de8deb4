#include "pet/rig/procedural/legs_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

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
    const LegSpec* spec = context.spec.legs;
    if (!spec)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double halfWidth = body.radius * spec->thickness / 2;
    std::size_t next = 0;
    for (const Limb& limb : limbs) {
        const Leg leg = place(*spec, body, limb.side, finiteOr(context.pose[limb.channel], 0.0));
        ArmsPart::tubeInto(m_shapes[next++], leg.hip, leg.knee, leg.foot, tubeSegments, halfWidth,
            (1 - footTaper) * halfWidth);
        QPainterPath& foot = m_shapes[next++];
        foot.clear();
        foot.addEllipse(leg.foot, body.radius * spec->foot, body.radius * spec->foot);
    }
    // Used as stored, like the body.
    m_body.paintLimbs(context.canvas, m_shapes, static_cast<Argb>(context.config.faceColor), body.centre, body.radius);
}

}
