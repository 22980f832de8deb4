#include "pet/rig/procedural/ears_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>

namespace pemmo {
namespace {

struct Limb {
    Side side;
    Channel channel;
};

constexpr std::array<Limb, 2> limbs { { { Side::left, Channel::earLeft }, { Side::right, Channel::earRight } } };

}

EarsPart::Ear EarsPart::place(const BodyCircle& body, Side side, double raise)
{
    const double s = outwardSign(side);
    const double r = body.radius;
    // A point on the skull circle, `angle` radians from straight up toward this side.
    const auto onSkull = [&](double angle) {
        return QPointF(body.centre.x() + s * skullRadius * r * std::sin(angle),
            body.centre.y() - skullRadius * r * std::cos(angle));
    };
    const QPointF inner = onSkull(baseInner);
    const QPointF outer = onSkull(baseOuter);
    const double lean = restLean - raise;
    const QPointF tip = (inner + outer) / 2 + QPointF(s * tipReach * r * std::sin(lean), -tipReach * r * std::cos(lean));
    return { inner, tip, outer };
}

ChannelSet EarsPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::earLeft)).set(indexOf(Channel::earRight));
    return set;
}

void EarsPart::paint(const PartContext& context) const
{
    if (!context.spec.ears)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    // Used as stored, like the body.
    const Paint fill = Paint::fill(static_cast<Argb>(context.config.faceColor));
    for (const Limb& limb : limbs) {
        const Ear ear = place(body, limb.side, finiteOr(context.pose[limb.channel], 0.0));
        m_ear.clear();
        m_ear.moveTo(ear.inner);
        m_ear.lineTo(ear.tip);
        m_ear.lineTo(ear.outer);
        m_ear.closeSubpath();
        context.canvas.drawPath(m_ear, fill);
    }
}

}
