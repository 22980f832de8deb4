#include "pet/rig/procedural/ears_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>

namespace pemmo {
namespace {

struct Limb {
    Side side;
    Channel channel;
};

// A round ear's radius over half its base's width.
constexpr double roundEarShare = 1.05;

constexpr std::array<Limb, 2> limbs { { { Side::left, Channel::earLeft }, { Side::right, Channel::earRight } } };

// Body radii an ear's line and keyline reach beyond its shape, with their anti-aliasing.
constexpr double lineReach = 0.1;
// An ear's tip swings about the base's middle exactly; the base's ends, which the body
// covers, turn with it.

// Flopped further, the tip sank behind the skull and the ear read as folded.
double leanOf(double raise)
{
    return std::min(EarsPart::restLean - raise, EarsPart::floppiest);
}

// An ear's lean as a turn about the middle of its base (radians, clockwise on the screen),
// and back: a lean turns the tip outward, to the left for the left ear.
double bendOf(Side side, double lean)
{
    return outwardSign(side) * lean;
}

double leanOfBend(Side side, double bend)
{
    return outwardSign(side) * bend;
}

// One ear's shape: a triangle, or a disc as wide as its base half way out toward its tip.
void shapeInto(QPainterPath& shape, const EarsPart::Ear& ear, bool round)
{
    shape.clear();
    if (round) {
        // A bear's ear.
        const QPointF base = (ear.inner + ear.outer) / 2;
        const QPointF half = (ear.outer - ear.inner) / 2;
        const double radius = roundEarShare * std::hypot(half.x(), half.y());
        shape.addEllipse(base + (ear.tip - base) * 0.5, radius, radius);
        return;
    }
    shape.moveTo(ear.inner);
    shape.lineTo(ear.tip);
    shape.lineTo(ear.outer);
    shape.closeSubpath();
}

}

EarsPart::Ear EarsPart::place(const BodyCircle& body, Side side, double raise)
{
    return leaning(body, side, leanOf(raise));
}

EarsPart::Ear EarsPart::leaning(const BodyCircle& body, Side side, double lean)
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
    for (const Limb& limb : limbs)
        paintEar(context, limb.side, leanOf(finiteOr(context.pose[limb.channel], 0.0)));
}

void EarsPart::paintEar(const PartContext& context, Side side, double lean) const
{
    if (!context.spec.ears)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    shapeInto(m_ear[0], leaning(body, side, lean), context.spec.ears->round);
    // Used as stored, like the body.
    m_body.paintLimbs(context.canvas, m_ear, static_cast<Argb>(context.config.faceColor), body.centre, body.radius);
}

int EarsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    if (!context.spec.ears || !(r > 0) || !std::isfinite(r))
        return 0;
    const bool round = context.spec.ears->round;
    const double pixels = std::sqrt(std::abs(context.canvas.transform().determinant()));
    const double line = lineReach * r;
    // The right ear standing straight up, about its base's middle: the turn by its lean is
    // added to these bounds where its picture is drawn.
    const Ear upright = leaning(body, Side::right, 0);
    const QPointF middle = (upright.inner + upright.outer) / 2;
    const QPointF half = (upright.outer - upright.inner) / 2;
    const double halfBase = std::hypot(half.x(), half.y());
    QRectF standing;
    if (round) {
        const double radius = roundEarShare * halfBase + line;
        const QPointF centre = (upright.tip - middle) * 0.5;
        standing = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    } else {
        const std::array<QPointF, 3> corners { upright.inner - middle, upright.tip - middle, upright.outer - middle };
        const auto [left, right] = std::ranges::minmax(corners | std::views::transform(&QPointF::x));
        const auto [top, bottom] = std::ranges::minmax(corners | std::views::transform(&QPointF::y));
        standing = QRectF(QPointF(left - line, top - line), QPointF(right + line, bottom + line));
    }
    // A turn by d misplaces the base's ends by half the base x d (a round ear's disc turns
    // true).
    const double misplaced = round ? 0.0 : halfBase * pixels;
    const double slack = limbBendSlack(misplaced);
    const SpriteKey key = SpriteKey().add(r).add(static_cast<std::uint64_t>(round ? 1 : 0));
    for (std::size_t i = 0; i < limbs.size(); ++i) {
        const Limb& limb = limbs[i];
        const Ear ear = leaning(body, limb.side, 0);
        const QPointF at = (ear.inner + ear.outer) / 2;
        // The left ear's bounds mirror the right's.
        const QRectF bounds = limb.side == Side::right ? standing
                                                        : QRectF(-standing.right(), standing.top(), standing.width(), standing.height());
        out[i] = PartSprite { .place = QTransform::fromTranslate(at.x(), at.y()),
            .bounds = bounds,
            .key = key.value(),
            .bend = bendOf(limb.side, leanOf(finiteOr(context.pose[limb.channel], 0.0))),
            .bendSlack = slack,
            .unplaced = true,
            .ofPaths = true };
    }
    return static_cast<int>(limbs.size());
}

void EarsPart::paintSprite(const PartContext& context, int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Limb& limb = limbs[static_cast<std::size_t>(index)];
    paintEar(context, limb.side, leanOf(finiteOr(context.pose[limb.channel], 0.0)));
}

void EarsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= limbs.size())
        return;
    const Side side = limbs[static_cast<std::size_t>(index)].side;
    const Ear ear = leaning(BodyCircle::of(context.frame), side, 0);
    const QPointF middle = (ear.inner + ear.outer) / 2;
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    // From the body's layer to the ear's own units about its base's middle, and on to the picture.
    canvas.concat(QTransform::fromTranslate(-middle.x(), -middle.y()) * ownToDevice * canvas.transform().inverted());
    paintEar(context, side, leanOfBend(side, bend));
}

}
