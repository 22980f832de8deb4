#include "pet/rig/procedural/arms_part.h"

#include "pet/core/pose.h"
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

// Left first, so the right arm lies over it where they meet.
constexpr std::array<Limb, 2> limbs { { { Side::left, Channel::armLeft }, { Side::right, Channel::armRight } } };

// Below this the derivative counts as zero and the normal as undefined.
constexpr double stallLength = 0.000001;

}

ArmsPart::Arm ArmsPart::place(const ArmSpec& spec, const BodyCircle& body, Side side, double swing, double lift)
{
    const double s = outwardSign(side);
    const double r = body.radius;
    const double theta = spec.shoulderAngle * std::numbers::pi;
    const double length = r * spec.length;
    const QPointF shoulder(body.centre.x() + s * r * spec.shoulder * std::cos(theta),
        body.centre.y() + r * spec.shoulder * std::sin(theta) - lift * shoulderLift * r);
    const double phi = spec.restAngle - swing;
    const QPointF hand(shoulder.x() + s * length * std::cos(phi), shoulder.y() + length * std::sin(phi));
    const double bend = clampTo(std::abs(swing), 0.0, 1.0);
    const double pull = elbowPull * length * (restingBend + (1 - restingBend) * bend);
    const double k = length > 0 ? s * pull / length : 0.0;
    const QPointF mid = (shoulder + hand) / 2;
    const QPointF elbow(mid.x() - k * (hand.y() - shoulder.y()), mid.y() + k * (hand.x() - shoulder.x()));
    return { shoulder, elbow, hand };
}

QPointF ArmsPart::at(QPointF p0, QPointF p1, QPointF p2, double t)
{
    const double u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

QPointF ArmsPart::normal(QPointF p0, QPointF p1, QPointF p2, double t)
{
    const QPointF d = 2 * ((1 - t) * (p1 - p0) + t * (p2 - p1));
    const double length = std::hypot(d.x(), d.y());
    if (length < stallLength)
        return {};
    return QPointF(-d.y(), d.x()) / length;
}

void ArmsPart::tubeInto(QPainterPath& out, QPointF p0, QPointF p1, QPointF p2, int segments, double rootHalfWidth,
    double tipHalfWidth)
{
    out.clear();
    if (segments < 1)
        return;
    const auto side = [&](int j, double sign) {
        const double t = static_cast<double>(j) / segments;
        return at(p0, p1, p2, t) + sign * normal(p0, p1, p2, t) * lerp(rootHalfWidth, tipHalfWidth, t);
    };
    out.moveTo(side(0, 1));
    for (int j = 1; j <= segments; ++j)
        out.lineTo(side(j, 1));
    for (int j = segments; j >= 0; --j)
        out.lineTo(side(j, -1));
    out.closeSubpath();
}

ChannelSet ArmsPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::armLeft)).set(indexOf(Channel::armRight)).set(indexOf(Channel::shoulder));
    return set;
}

void ArmsPart::paint(const PartContext& context) const
{
    const ArmSpec* spec = context.spec.arms;
    if (!spec)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    const double halfWidth = shoulderHalfWidth * r;
    const double lift = finiteOr(context.pose[Channel::shoulder], 0.0);
    std::size_t next = 0;
    for (const Limb& limb : limbs) {
        const Arm arm = place(*spec, body, limb.side, finiteOr(context.pose[limb.channel], 0.0), lift);
        tubeInto(m_shapes[next++], arm.shoulder, arm.elbow, arm.hand, tubeSegments, halfWidth, handTaper * halfWidth);
        QPainterPath& hand = m_shapes[next++];
        hand.clear();
        hand.addEllipse(arm.hand, handRadius * r, handRadius * r);
    }
    // Used as stored: a transparent face colour leaves the arms unseen, like the body.
    m_body.paintLimbs(context.canvas, m_shapes, static_cast<Argb>(context.config.faceColor), body.centre, r);
}

}
