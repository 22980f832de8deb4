#include "pet/rig/procedural/arms_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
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

// Body radii an arm's line and keyline reach beyond its shape, with their anti-aliasing.
constexpr double lineReach = 0.1;
// The shoulders' lift only moves an arm's picture, but the light stays where it is on the
// body: the pictures are kept for each step of the lift that moves the light under them by
// this many body radii, within the tenth of a radian a turn may take it round.
constexpr double lightShift = 0.1;

// An arm's swing as a turn about its shoulder (radians, clockwise on the screen), and back:
// a swing raises the hand, to the left for the left arm.
double bendOf(Side side, double swing)
{
    return -outwardSign(side) * swing;
}

double swingOf(Side side, double bend)
{
    return -outwardSign(side) * bend;
}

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
    const double lift = finiteOr(context.pose[Channel::shoulder], 0.0);
    for (const Limb& limb : limbs)
        paintArm(context, limb.side, finiteOr(context.pose[limb.channel], 0.0), lift);
}

void ArmsPart::paintArm(const PartContext& context, Side side, double swing, double lift) const
{
    const ArmSpec* spec = context.spec.arms;
    if (!spec)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    const double halfWidth = shoulderHalfWidth * r;
    const Arm arm = place(*spec, body, side, swing, lift);
    tubeInto(m_shapes[0], arm.shoulder, arm.elbow, arm.hand, tubeSegments, halfWidth, handTaper * halfWidth);
    m_shapes[1].clear();
    m_shapes[1].addEllipse(arm.hand, handRadius * r, handRadius * r);
    // Used as stored: a transparent face colour leaves the arms unseen, like the body.
    m_body.paintLimbs(context.canvas, m_shapes, static_cast<Argb>(context.config.faceColor), body.centre, r);
}

int ArmsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const ArmSpec* spec = context.spec.arms;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    if (!spec || !(r > 0) || !std::isfinite(r))
        return 0;
    const double length = r * spec->length;
    const double lift = finiteOr(context.pose[Channel::shoulder], 0.0);
    // The right arm at rest about its shoulder, its elbow pulled as little and as much as a
    // swing pulls it (the curve keeps within its points), and its width, hand and line
    // round it; the left arm's mirror it.
    const Arm resting = place(*spec, body, Side::right, 0, 0);
    const QPointF hand = resting.hand - resting.shoulder;
    const QPointF across(-hand.y(), hand.x());
    const std::array<QPointF, 4> points { QPointF(), hand, hand / 2 + across * elbowPull * restingBend,
        hand / 2 + across * elbowPull };
    const auto [left, right] = std::ranges::minmax(points | std::views::transform(&QPointF::x));
    const auto [top, bottom] = std::ranges::minmax(points | std::views::transform(&QPointF::y));
    const double reach = r * (std::max(shoulderHalfWidth, handRadius) + lineReach);
    const QRectF ofRight(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
    // A turn of the whole arm by d misplaces its elbow by the change of the elbow's pull,
    // elbowPull x (1 - restingBend) x d x the length at most, and the tube's middle by half
    // of that.
    const double pixels = std::sqrt(std::abs(context.canvas.transform().determinant()));
    const double misplaced = 0.5 * elbowPull * (1 - restingBend) * length * pixels;
    const double liftStep = lightShift / shoulderLift;
    const SpriteKey key = SpriteKey().add(r).add(length).add(spec->restAngle).add(std::round(lift / liftStep));
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        const Limb& limb = limbs[i];
        const Arm arm = place(*spec, body, limb.side, 0, lift);
        out[i] = PartSprite { .place = QTransform::fromTranslate(arm.shoulder.x(), arm.shoulder.y()),
            .bounds = limb.side == Side::right ? ofRight
                                               : QRectF(-ofRight.right(), ofRight.top(), ofRight.width(), ofRight.height()),
            .key = key.value(),
            .bend = bendOf(limb.side, finiteOr(context.pose[limb.channel], 0.0)),
            .bendSlack = limbBendSlack(misplaced),
            .unplaced = true,
            .ofPaths = true };
    }
    return static_cast<int>(limbs.size());
}

void ArmsPart::paintSprite(const PartContext& context, int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Limb& limb = limbs[static_cast<std::size_t>(index)];
    paintArm(context, limb.side, finiteOr(context.pose[limb.channel], 0.0), finiteOr(context.pose[Channel::shoulder], 0.0));
}

void ArmsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    const ArmSpec* spec = context.spec.arms;
    if (!spec || index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Side side = limbs[static_cast<std::size_t>(index)].side;
    const double lift = finiteOr(context.pose[Channel::shoulder], 0.0);
    const QPointF shoulder = place(*spec, BodyCircle::of(context.frame), side, 0, lift).shoulder;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    // From the body's layer to the arm's own units about its shoulder, and on to the picture.
    canvas.concat(QTransform::fromTranslate(-shoulder.x(), -shoulder.y()) * ownToDevice * canvas.transform().inverted());
    paintArm(context, side, swingOf(side, bend), lift);
}

}
