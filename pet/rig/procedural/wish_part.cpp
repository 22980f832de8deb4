/*
 * Paints the thought bubble that shows what the pet wants. WishPart::paint takes the want from the
 * pose and passes the frame's measures to paintWish, which gets the geometry from wishLayout, lays
 * down the trail dots, then the cloud, and ends with the icon. wishLayout draws nothing and keeps
 * no state, so it can be called for any amount. The icon helpers share one scratch path per
 * thread, so a path must be drawn before the next is begun.
 */
#include "pet/rig/procedural/wish_part.h"

#include "pet/rig/pose_figures.h"
#include "pet/rig/procedural/prop_ink.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/timing_curve.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;
constexpr Argb white = 0xFFFFFFFF;

// The cloud's four circles: offset from the centre and radius, in bubble sizes.
struct Puff {
    double dx;
    double dy;
    double radius;
};
// With their radii the puffs span -1.24 to 1.26 across and -1.06 to 1.02 down, before the outline.
constexpr std::array<Puff, 4> puffs { {
    { -0.62, 0.1, 0.62 },
    { 0, -0.28, 0.78 },
    { 0.66, 0.06, 0.6 },
    { 0.06, 0.44, 0.58 },
} };

// Reused from frame to frame, so that a steady frame allocates no path.
thread_local QPainterPath scratch;

QPainterPath& cleared()
{
    // Qualified, because this function's own name hides the overload that takes a path.
    return pemmo::cleared(scratch);
}

void filled(Canvas& canvas, const QPainterPath& path, Argb colour, double z)
{
    canvas.drawPath(path, Paint::stroke(propInk, 0.28 * z, StrokeCap::butt, StrokeJoin::round));
    canvas.drawPath(path, Paint::fill(colour));
}

// The ink is 2.1 times as wide as the colour over it, so 0.55w shows on either side.
void stroked(Canvas& canvas, const QPainterPath& path, Argb colour, double w)
{
    canvas.drawPath(path, Paint::stroke(propInk, 2.1 * w, StrokeCap::round, StrokeJoin::round));
    canvas.drawPath(path, Paint::stroke(colour, w, StrokeCap::round, StrokeJoin::round));
}

void raisedHand(Canvas& canvas, double x, double y, double z)
{
    static constexpr std::array<double, 4> fingerY { -0.03, -0.35, -0.35, -0.25 };
    QPainterPath& hand = cleared();
    hand.addRoundedRect(boxAround({ x, y + 0.42 * z }, 0.6 * z, 0.78 * z), 0.24 * z, 0.24 * z);
    for (int i = 0; i < 4; ++i) {
        // The first finger is shorter and sits lower, as a thumb; the other three reach down past
        // the palm's top edge at y + 0.03z, so they join it.
        const double tall = (i == 0 ? 0.62 : 0.95) * z;
        hand.addRoundedRect(boxAround({ x + z * (0.28 * i - 0.42), y + fingerY[i] * z }, 0.19 * z, tall), 0.12 * z, 0.12 * z);
    }
    filled(canvas, hand, 0xFFFFC08A, z);
}

void ball(Canvas& canvas, double x, double y, double z)
{
    // A circle outlined 0.28z wide: a grown ink disc under the ball's disc.
    canvas.drawCircle({ x, y }, 0.76 * z + 0.14 * z, Paint::fill(propInk));
    canvas.drawCircle({ x, y }, 0.76 * z, Paint::fill(0xFF6FA8FF));
    const Paint seam = Paint::stroke(white, 0.2 * z, StrokeCap::round);
    // Each seam bows to within 0.266z of the middle (0.912 - 0.646). Its ends lie about 0.67z out,
    // and the round caps add 0.1z, which brings them to the ball's edge at 0.76z.
    canvas.drawArc(circleBox({ x - 0.912 * z, y }, 0.646 * z), -0.26 * pi, 0.52 * pi, false, seam);
    canvas.drawArc(circleBox({ x + 0.912 * z, y }, 0.646 * z), 0.74 * pi, 0.52 * pi, false, seam);
}

void sleepyZs(Canvas& canvas, double x, double y, double z)
{
    for (int i = 0; i < 2; ++i) {
        const double l = i == 0 ? 1.0 : 0.62;
        const QPointF c(x - 0.22 * z + 0.72 * z * i, y + 0.3 * z - 0.82 * z * i);
        const double hw = 0.31 * z * l;
        const double hh = 0.33 * z * l;
        QPainterPath& zig = cleared();
        zig.moveTo(c.x() - hw, c.y() - hh);
        zig.lineTo(c.x() + hw, c.y() - hh);
        zig.lineTo(c.x() - hw, c.y() + hh);
        zig.lineTo(c.x() + hw, c.y() + hh);
        stroked(canvas, zig, 0xFFB9C7FF, 0.2 * z * l);
    }
}

void mutedSpeaker(Canvas& canvas, double x, double y, double z)
{
    QPainterPath& speaker = cleared();
    speaker.addRoundedRect(boxAround({ x - 0.42 * z, y }, 0.42 * z, 0.6 * z), 0.1 * z, 0.1 * z);
    speaker.moveTo(x - 0.3 * z, y - 0.24 * z);
    speaker.lineTo(x + 0.22 * z, y - 0.76 * z);
    speaker.lineTo(x + 0.22 * z, y + 0.76 * z);
    speaker.lineTo(x - 0.3 * z, y + 0.24 * z);
    speaker.closeSubpath();
    filled(canvas, speaker, 0xFFD5DBE8, z);
    // This empties the path that `speaker` also refers to, so the speaker has to be drawn by now.
    QPainterPath& slash = cleared();
    slash.moveTo(x - 0.72 * z, y + 0.72 * z);
    slash.lineTo(x + 0.72 * z, y - 0.72 * z);
    stroked(canvas, slash, 0xFFE86A6A, 0.17 * z);
}

}

WishLayout wishLayout(QSizeF view, QPointF head, double unit, double spacing, double amount)
{
    WishLayout layout;
    const double v = clampTo(finiteOr(amount, 0.0), 0.0, 1.0);
    layout.amount = v;
    layout.pop = easeOutBack(clampTo((v - 0.32) / 0.38, 0.0, 1.0));
    const double f = std::min(0.92 * unit, 0.26 * std::min(view.width(), view.height()));
    // The margin the centre keeps from the view's edges. In a 200 by 200 view with unit 50, f is
    // 46 and g 52.98; a head at (100, 100) with spacing 30 asks for (208, 5) and gets (147.02,
    // 52.98). The std::max below keeps the range in order in a view too small for both margins.
    const double g = 1.13 * f + 1;
    layout.size = f;
    const double reach = spacing + unit;
    layout.centre = { clampTo(head.x() + 1.35 * reach, g, std::max(g, view.width() - g)),
        clampTo(head.y() - 1.9 * unit, g, std::max(g, view.height() - g)) };
    layout.scale = f * layout.pop;
    const QPointF from(head.x() + 0.45 * reach, head.y() - 0.85 * unit);
    const QPointF to(layout.centre.x() - 0.5 * f, layout.centre.y() + 0.75 * f);
    // The dots sit a third and two thirds of the way to the cloud and grow in turn, over amounts
    // .02 to .20 and .12 to .30, so both are full before the cloud starts at .32.
    for (int j = 0; j < 2; ++j) {
        layout.dots[j] = from + (to - from) * ((j + 1) / 3.0);
        layout.dotRadii[j] = f * (0.12 + 0.07 * j) * easeOutBack(clampTo((v - 0.02 - 0.1 * j) / 0.18, 0.0, 1.0));
    }
    return layout;
}

void paintWish(Canvas& canvas, QSizeF view, QPointF head, Want want, double unit, double spacing, double amount)
{
    const WishLayout layout = wishLayout(view, head, unit, spacing, amount);
    if (layout.amount <= 0.01)
        return;
    const double t = layout.scale;
    // Follows the popping scale, so the dots have no ink rim until the cloud begins to open.
    const double w = 0.13 * t;
    for (int j = 0; j < 2; ++j) {
        const double r = layout.dotRadii[j];
        if (!(r > 0))
            continue;
        canvas.drawCircle(layout.dots[j], r + 0.7 * w, Paint::fill(propInk));
        canvas.drawCircle(layout.dots[j], r, Paint::fill(white));
    }
    if (!(layout.pop > 0))
        return;
    // The union of the four circles outlined 2w wide, then filled: the same as ink discs
    // grown by w under white discs, which costs no stroking.
    for (const Puff& puff : puffs)
        canvas.drawCircle(layout.centre + QPointF(t * puff.dx, t * puff.dy), t * puff.radius + w, Paint::fill(propInk));
    // A second pass, since an ink disc drawn after a neighbour's white one would leave its rim
    // across the cloud.
    for (const Puff& puff : puffs)
        canvas.drawCircle(layout.centre + QPointF(t * puff.dx, t * puff.dy), t * puff.radius, Paint::fill(white));
    paintWishIcon(canvas, layout.centre, want, 0.62 * t);
}

void paintWishIcon(Canvas& canvas, QPointF centre, Want want, double size)
{
    // The negated test also turns away NaN, which compares false with everything.
    if (!(size > 0) || !std::isfinite(size))
        return;
    switch (want) {
    case Want::attention:
        return raisedHand(canvas, centre.x(), centre.y(), size);
    case Want::play:
        return ball(canvas, centre.x(), centre.y(), size);
    case Want::rest:
        return sleepyZs(canvas, centre.x(), centre.y(), size);
    case Want::quiet:
        return mutedSpeaker(canvas, centre.x(), centre.y(), size);
    }
}

ChannelSet WishPart::channels() const
{
    // Rig keys a part drawn whole by the channels named here, so any further channel that paint
    // comes to read belongs in this set.
    ChannelSet set;
    set.set(indexOf(Channel::wish));
    return set;
}

void WishPart::paint(const PartContext& context) const
{
    const FaceFrame& frame = context.frame;
    if (frame.surface == EyeSurface::floating)
        return;
    const std::optional<Want> want = PoseFigures(context.pose).wishFigure();
    if (!want)
        return;
    paintWish(context.canvas, frame.size, frame.headCentre(), *want, frame.unit, frame.eyeSpacing,
        context.pose[Channel::wish]);
}

}
