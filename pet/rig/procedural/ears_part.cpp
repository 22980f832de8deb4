#include "pet/rig/procedural/ears_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {
namespace {

struct Limb {
    Side side;
    Channel channel;
};

// A round ear's radius over half its base's width.
constexpr double roundEarShare = 1.05;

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
    // Flopped further, the tip sank behind the skull and the ear read as folded.
    const double lean = std::min(restLean - raise, floppiest);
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
    std::size_t next = 0;
    for (const Limb& limb : limbs) {
        const Ear ear = place(body, limb.side, finiteOr(context.pose[limb.channel], 0.0));
        QPainterPath& shape = m_ears[next++];
        shape.clear();
        if (context.spec.ears->round) {
            // A bear's ear: a disc as wide as the ear's base, half way out toward its tip.
            const QPointF base = (ear.inner + ear.outer) / 2;
            const QPointF half = (ear.outer - ear.inner) / 2;
            const double radius = roundEarShare * std::hypot(half.x(), half.y());
            shape.addEllipse(base + (ear.tip - base) * 0.5, radius, radius);
        } else {
            shape.moveTo(ear.inner);
            shape.lineTo(ear.tip);
            shape.lineTo(ear.outer);
            shape.closeSubpath();
        }
    }
    // Used as stored, like the body.
    m_body.paintLimbs(context.canvas, m_ears, static_cast<Argb>(context.config.faceColor), body.centre, body.radius);
}

}
