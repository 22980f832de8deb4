/*
 * Draws the brows, cheeks and whiskers of a face. Brows come in two kinds that exclude each other:
 * styled ones, filled outlines drawn by a free function for one eye at a time, and plain strokes
 * drawn by a part only when the style names no brow. The parts keep no state and work from the
 * context they are handed: each names the pose channels it follows, paints, and reports a box that
 * contains its ink. A change to how a part paints must therefore be matched in its reach.
 */
#include "pet/rig/face_features.h"

#include "pet/core/pose.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/face_reach.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// Serves beyond the brows: blush at or below this is not drawn, and a whisker lift this small
// skips the turn.
constexpr double browEpsilon = 0.001;

struct BrowShape {
    double halfLength = 0.0; // eye half-widths
    double arch = 0.0; // eye half-heights
    double thickness = 0.0; // eye half-heights
    double lift = 0.0; // eye half-heights above the centre
};

// By brow style, from `arched` on; `none` draws nothing.
constexpr std::array<BrowShape, browStyleCount - 1> browShapes { {
    { 1.02, 0.42, 0.115, 1.5 }, // arched
    { 0.84, 0.40, 0.075, 1.4 }, // slim
    { 1.06, 0.34, 0.20, 1.4 }, // bold
    { 1.0, 0.06, 0.14, 1.5 }, // straight
} };

constexpr int browSamples = 16;

// The width of a brow along its length, as a share of its full thickness.
double browProfile(double u)
{
    if (u < 0.12)
        return 0.55 + 0.45 * std::sin(u / 0.12 * std::numbers::pi / 2);
    if (u < 0.3)
        return 1.0;
    // The taper meets the flat stretch without a step: 1 at u = 0.3, falling evenly to 0.2 at the
    // outer tip. The rise before it goes from 0.55 at u = 0 to 1 at u = 0.12.
    return 1.0 - (u - 0.3) * 0.8 / 0.7;
}

ChannelSet channelsOf(std::initializer_list<Channel> list)
{
    ChannelSet set;
    for (const Channel c : list)
        set.set(indexOf(c));
    return set;
}

}

std::optional<BrowReach> browReach(BrowStyle style)
{
    if (style == BrowStyle::none)
        return std::nullopt;
    // The table has no row for `none`, so a style's row is its value less one, and `none` has to
    // be turned away first.
    const BrowShape& shape = browShapes[static_cast<std::size_t>(style) - 1];
    // A quadratic curve rises only halfway to its control point, hence half the arch, plus half
    // the thickness for the ink above the middle line. For `arched` that is 0.21 + 0.0575 = 0.2675
    // half-heights. Tilt, closing eyes and the brow amount are not counted in.
    return BrowReach { .halfLength = shape.halfLength, .lift = shape.lift, .arch = shape.arch / 2 + shape.thickness / 2 };
}

// Traces the brow as a closed polygon: 17 points along the quadratic curve are each pushed out to
// both sides along the normal by half the local width. The width profile runs from start to end,
// so swapping the ends moves the thick part to the other side.
void browPathInto(QPainterPath& out, QPointF start, QPointF control, QPointF end, double thickness)
{
    out.clear();
    std::array<QPointF, browSamples + 1> plus {};
    std::array<QPointF, browSamples + 1> minus {};
    for (int i = 0; i <= browSamples; ++i) {
        const double u = static_cast<double>(i) / browSamples;
        const QPointF b = start * ((1 - u) * (1 - u)) + control * (2 * (1 - u) * u) + end * (u * u);
        const QPointF d = (control - start) * (2 * (1 - u)) + (end - control) * (2 * u);
        double length = std::hypot(d.x(), d.y());
        // Where the curve has no direction, as when all three points coincide, the normal becomes
        // zero instead of a division by zero, and both sides meet on the curve.
        if (length == 0)
            length = 1;
        const QPointF n(-d.y() / length, d.x() / length);
        const double half = thickness * browProfile(u) / 2;
        plus[i] = b + n * half;
        minus[i] = b - n * half;
    }
    out.moveTo(plus[0]);
    for (int i = 1; i <= browSamples; ++i)
        out.lineTo(plus[i]);
    // The second side is walked backwards so that the outline goes round the brow instead of
    // crossing itself.
    for (int i = browSamples; i >= 0; --i)
        out.lineTo(minus[i]);
    out.closeSubpath();
}

void drawStyledBrow(Canvas& canvas, QPointF centre, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, bool left, double a, double b)
{
    if (spec.browStyle == BrowStyle::none)
        return;
    const BrowShape& shape = browShapes[static_cast<std::size_t>(spec.browStyle) - 1];
    const double close = pose[left ? Channel::eyeCloseLeft : Channel::eyeCloseRight];
    const double amount = clampTo(pose[Channel::browAmount], 0.0, 1.0);
    const double tilt = pose[Channel::eyeTilt];
    const double angle = pose[Channel::browAngle];
    const double cx = centre.x();
    // A closing eye pulls the brow down by up to 0.42 half-heights and a full brow amount by
    // another 0.3. With b = 20, an `arched` brow rests 30 above the centre, or 21.6 above it over
    // a closed eye.
    const double y0 = centre.y() - b * shape.lift + b * close * 0.42 + b * amount * 0.3;
    // The eye tilt counts in full, the brow angle only as far as the amount is up. The sign flips
    // with the side, so the two brows lean as mirror images.
    const double k = b * (tilt + angle * amount * 1.15) * (left ? 1.0 : -1.0) * 0.5;
    const QPointF p1(cx - a * shape.halfLength, y0 + k);
    const QPointF p2(cx + a * shape.halfLength, y0 - k);
    // The control point sits a little toward the outer end, which moves the top of the arch away
    // from the nose.
    const QPointF q(cx + (left ? -1.0 : 1.0) * 0.12 * a, y0 - b * shape.arch);
    // Kept per thread so its storage can be reused from brow to brow; browPathInto clears it
    // first.
    thread_local QPainterPath path;
    // From the end nearer the face's middle outwards.
    if (left)
        browPathInto(path, p2, q, p1, b * shape.thickness);
    else
        browPathInto(path, p1, q, p2, b * shape.thickness);
    canvas.drawPath(path, Paint::fill(withOpacity(config.pupil(), 0.88)));
}

ChannelSet BrowsPart::channels() const
{
    return channelsOf({ Channel::browAmount, Channel::browAngle });
}

namespace {

// The plain brows: their half-length, and where their middle sits above the eyes, in eye
// radii.
constexpr double plainBrowHalf = 0.46;
constexpr double plainBrowRise = 1.02;
constexpr double plainBrowLowered = 0.22;
constexpr double plainBrowWidth = 0.2;

}

void BrowsPart::paint(const PartContext& context) const
{
    const double live = context.pose[Channel::browAmount];
    // Written as a negated comparison so that a NaN amount also draws nothing.
    if (!(live > browEpsilon) || context.spec.browStyle != BrowStyle::none)
        return;
    const EyeConfig& config = context.config;
    const double amount = clampTo(live, 0.0, 1.0);
    const double angle = context.pose[Channel::browAngle];
    const double r = context.frame.eyeRadius;
    const double sp = context.frame.eyeSpacing;
    const QPointF head = context.frame.headCentre();
    const Argb ink = withOpacity(face_ink::marksOf(config, context.spec), amount);
    const Paint paint = Paint::stroke(ink, plainBrowWidth * r * amount, StrokeCap::round);
    // The brows come down as the amount grows, while they thicken and turn opaque. With an eye
    // radius of 50 they sit 56.5 above the eye line at half amount with a stroke 5 wide, and 51
    // above it at full amount with a stroke 10 wide.
    const double y = head.y() - context.frame.eyeLift - plainBrowRise * r - plainBrowLowered * r * (1 - amount);
    const double hl = plainBrowHalf * r;
    const double t = std::tan(angle);
    const double inner = y + t * hl * amount;
    const double outer = y - t * hl * amount;
    for (const double s : { -1.0, 1.0 }) {
        const double x = head.x() + s * sp;
        // Multiplying by s puts the inner end toward the nose on either side, so one pair of
        // heights serves both brows mirrored.
        context.canvas.drawLine(QPointF(x - s * hl, inner), QPointF(x + s * hl, outer), paint);
    }
}

// From the brows at their highest to their lowest, tilted by the live angle, caps included.
std::optional<QRectF> BrowsPart::reach(const PartContext& context) const
{
    const double live = context.pose[Channel::browAmount];
    // The same test as in paint: an empty box stands for a part that draws nothing.
    if (!(live > browEpsilon) || context.spec.browStyle != BrowStyle::none)
        return QRectF();
    const double r = std::abs(context.frame.eyeRadius);
    const QPointF head = context.frame.headCentre();
    const double hl = plainBrowHalf * r;
    // Takes the tilt at full amount and a whole stroke width where the caps need half, so the box
    // holds at every amount and does not depend on it.
    const double tilt = std::abs(std::tan(context.pose[Channel::browAngle])) * hl + plainBrowWidth * r;
    const double base = head.y() - context.frame.eyeLift - plainBrowRise * r;
    const double x = context.frame.eyeSpacing + hl + plainBrowWidth * r;
    const QRectF box(QPointF(head.x() - x, base - plainBrowLowered * r - tilt), QPointF(head.x() + x, base + tilt));
    // Near a quarter turn the tangent can grow without bound; no box is given then rather than an
    // infinite one.
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()))
        return std::nullopt;
    return face_reach::inked(box);
}

ChannelSet BlushPart::channels() const
{
    return channelsOf({ Channel::blush });
}

// The two cheek ovals: at a body picture's cheek anchors, else beside and below the eyes.
std::array<QRectF, 2> BlushPart::cheeks(const FaceFrame& frame, const EyeStyleSpec& spec)
{
    const TextureSpec* texture = spec.texture;
    if (texture && texture->blush.radius > 0) {
        const QRectF fitted = frame.fit(*texture);
        const double rho = texture->mapLength(fitted, texture->blush.radius);
        const auto oval = [&](QPointF anchor) {
            const QPointF c = texture->map(fitted, anchor);
            return QRectF(c.x() - rho, c.y() - 0.75 * rho, 2 * rho, 1.5 * rho);
        };
        return { oval(texture->blush.left), oval(texture->blush.right) };
    }
    const QPointF head = frame.headCentre();
    const double u = frame.unit;
    const double sp = frame.eyeSpacing;
    // Below the eyes' rims where large eyes reach down past the cheeks' usual height.
    const double eyesBottom = -frame.eyeLift + spec.eyeAspect * frame.eyeRadius * (1 + spec.outlineWidth);
    // The cheek's upper edge is 0.23 u above its centre, so it clears the eyes' rims by at least
    // 0.08 u. With u = 10 and rims ending 20 below the head's centre, the drop is 23.1 instead of
    // the usual 11.2.
    const double drop = std::max(1.12 * u, eyesBottom + 0.31 * u);
    const auto oval = [&](double s) {
        const QPointF c(head.x() + s * (sp + 0.62 * u), head.y() + drop);
        return QRectF(c.x() - 0.46 * u, c.y() - 0.23 * u, 0.92 * u, 0.46 * u);
    };
    return { oval(-1), oval(1) };
}

namespace {

double blushAmount(const PartContext& context)
{
    // The resting blush is a floor that the pose can only raise, and the setting scales the
    // result: 0.3 at rest, 0.5 in the pose and a setting of 1 give 0.5, drawn at an opacity of
    // 0.36.
    return std::max(context.spec.restBlush, context.pose[Channel::blush]) * context.config.blushAmount;
}

}

bool BlushPart::shows(const PartContext& context) const
{
    return blushAmount(context) > browEpsilon;
}

void BlushPart::paint(const PartContext& context) const
{
    const double x = blushAmount(context);
    if (!(x > browEpsilon))
        return;
    const Paint paint = Paint::fill(withOpacity(blushColour, 0.72 * clampTo(x, 0.0, 1.0)));
    for (const QRectF& oval : cheeks(context.frame, context.spec))
        context.canvas.drawOval(oval, paint);
}

std::optional<QRectF> BlushPart::reach(const PartContext& context) const
{
    // The amount is left out, so the box stays put while the blush fades in and out.
    const std::array<QRectF, 2> ovals = cheeks(context.frame, context.spec);
    return face_reach::inked(ovals[0] | ovals[1]);
}

ChannelSet WhiskersPart::channels() const
{
    return channelsOf({ Channel::whiskerLift });
}

void WhiskersPart::paint(const PartContext& context) const
{
    const TextureSpec* texture = context.spec.texture;
    // The texture width divides the stroke widths below, so it must be above zero.
    if (!texture || texture->whiskers.empty() || texture->width <= 0)
        return;
    const QRectF fitted = context.frame.fit(*texture);
    const double lift = context.pose[Channel::whiskerLift];
    const Argb ink = static_cast<Argb>(context.config.rimColor);
    for (const Stroke& stroke : texture->whiskers) {
        const double width = stroke.width / texture->width * fitted.width();
        const QPointF root = texture->map(fitted, stroke.from);
        QPointF tip = texture->map(fitted, stroke.to);
        if (std::abs(lift) > browEpsilon) {
            // The sign depends on which side the tip lies, so a positive lift raises whiskers on
            // both sides. With lift 1, a tip 10 to the left of its root turns by 0.45 radians and
            // ends about 9.0 left and 4.3 up.
            const double beta = lift * 0.45 * (tip.x() < root.x() ? 1.0 : -1.0);
            const QPointF d = tip - root;
            tip = root
                + QPointF(d.x() * std::cos(beta) - d.y() * std::sin(beta), d.x() * std::sin(beta) + d.y() * std::cos(beta));
        }
        context.canvas.drawLine(root, tip, Paint::stroke(ink, width, StrokeCap::round));
    }
}

// Every whisker turned any way about its root: the lift turns a whisker by less than a
// half turn, so its tip stays within its length of the root.
std::optional<QRectF> WhiskersPart::reach(const PartContext& context) const
{
    const TextureSpec* texture = context.spec.texture;
    if (!texture || texture->whiskers.empty() || texture->width <= 0)
        return QRectF();
    const QRectF fitted = context.frame.fit(*texture);
    QRectF box;
    for (const Stroke& stroke : texture->whiskers) {
        const QPointF root = texture->map(fitted, stroke.from);
        const QPointF d = texture->map(fitted, stroke.to) - root;
        // A whole stroke width is added to the length, more than the half that the round cap
        // sticks out.
        const double r = std::hypot(d.x(), d.y()) + stroke.width / texture->width * fitted.width();
        box |= QRectF(root.x() - r, root.y() - r, 2 * r, 2 * r);
    }
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()))
        return std::nullopt;
    return face_reach::inked(box);
}

}
