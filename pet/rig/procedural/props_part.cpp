/*
 * Draws the pet's worn props in flat, mostly inked shapes. The part's paint turns the wardrobe
 * into a list of worn props, measures one PropFrame that they share, and passes each prop with its
 * amount to drawProp, which picks the drawing by kind. Sizes are multiples of the frame's unit,
 * and the amount drives a fade, a growth or a move, depending on the prop. The drawings share two
 * scratch paths, so a shape has to be painted before its path is cleared for the next one.
 */
#include "pet/rig/procedural/props_part.h"

#include "pet/rig/procedural/prop_ink.h"
#include "pet/rig/procedural/worn_props.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;

constexpr Argb pink = 0xFFE8496A;
constexpr Argb gold = 0xFFFFC83D;
constexpr Argb bubbleLine = 0xFF6FB8E8;
constexpr Argb white = 0xFFFFFFFF;

// Reused from frame to frame, so that a steady frame allocates no path.
thread_local QPainterPath scratchShape;
// A second path for when scratchShape is still in use: shades builds its glint here while the
// lens, its clip, stays in the other.
thread_local QPainterPath scratchMark;

// The headset's cable look: a grey line inside an ink line.
void inkLine(Canvas& canvas, const QPainterPath& path, double w, double ink)
{
    // The ink is wider by `ink` on either side, and its round caps carry it past the ends too: w
    // of 0.2 with ink of 0.13 gives a 0.46 stroke under a 0.2 one.
    canvas.drawPath(path, Paint::stroke(propInk, w + 2 * ink, StrokeCap::round, StrokeJoin::round));
    canvas.drawPath(path, Paint::stroke(0xFF3B4150, w, StrokeCap::round, StrokeJoin::round));
}

// A prop worn on the head fades in as it is put on and out as it is taken off, drawn whole
// into a layer of `box` while it does.
class Fading {
public:
    // Declare it before any other save in a drawing and keep it to the end of the function: what
    // is painted after it goes into the layer, and the layer is laid down when it is destroyed.
    Fading(Canvas& canvas, double m, const QRectF& box)
        : m_canvas(canvas)
        , m_count(canvas.saveCount())
    {
        // At full amount no layer is opened, which spares its cost; the restore in the destructor
        // then finds the count unchanged.
        if (m < 1)
            canvas.saveLayer(box, m);
    }
    ~Fading() { m_canvas.restoreToCount(m_count); }
    Fading(const Fading&) = delete;
    Fading& operator=(const Fading&) = delete;

private:
    Canvas& m_canvas;
    // The save depth before the layer, so restoring to it closes the layer if there is one.
    int m_count;
};

void crown(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF base = props::crownBase(f, m);
    const double x = base.x();
    const double y = base.y();
    const double w = 1.2 * u;
    const double p = props::crownTeeth * u;
    // The box leaves one unit round the crown on every side, room for the ink that lies outside
    // the path.
    const Fading fading(canvas, m, QRectF(x - w - u, y - p - u, 2 * (w + u), p + 2 * u));
    QPainterPath& path = cleared(scratchShape);
    path.moveTo(x - w, y);
    // Five teeth share the width 2w, each with its tip halfway along its fifth and a valley at the
    // fifth's end. With w at 1.2 units the first tip is 0.96 left of the middle and the first
    // valley 0.72.
    for (int i = 0; i < 5; ++i) {
        path.lineTo(x - w + 2 * w * (i + 0.5) / 5, y - p);
        path.lineTo(x - w + 2 * w * (i + 1) / 5, y - 0.34 * p);
    }
    path.lineTo(x + w, y);
    path.closeSubpath();
    paintInked(canvas, path, gold, props::inkWidth * u);
    paintInkedCircle(canvas, { x, y - 0.3 * p }, pink, 0.16 * u, 0.7 * props::inkWidth * u);
}

void hat(Canvas& canvas, const PropFrame& f, double m, bool santa)
{
    const double u = f.unit;
    const double ink = props::inkWidth * u;
    const QPointF base = props::hatBase(f, m);
    const double x = base.x();
    const double y = base.y();
    const double tall = props::hatCone * u;
    const double half = 0.85 * u;
    // Turned a little about the brim, the pompom on top reaches beside the cone.
    const Fading fading(canvas, m, QRectF(x - half - u, y - tall - 1.3 * u, 2 * (half + u), tall + 2.3 * u));
    const CanvasSave saved(canvas);
    // Turns the hat about the middle of its brim, so the shapes below can use upright coordinates.
    canvas.translate(base);
    canvas.rotate(props::hatTurn(m));
    canvas.translate(-base);
    QPainterPath& cone = cleared(scratchShape);
    cone.moveTo(x - half, y);
    cone.lineTo(x, y - tall);
    cone.lineTo(x + half, y);
    // The brim sags: a control point 0.34 units down brings the curve 0.17 units below the base at
    // its lowest.
    cone.quadTo(x, y + 0.34 * u, x - half, y);
    cone.closeSubpath();
    paintInked(canvas, cone, santa ? 0xFFD8323C : 0xFFFF9CC2, ink);
    {
        // The clip trims the plain rectangles to the cone and spares the ink outside it. It has to
        // end before the pompom, which lies mostly beyond the cone.
        const CanvasSave clipped(canvas);
        canvas.clipPath(cone);
        const double left = x - half - ink;
        const double width = 2 * (half + ink);
        if (santa) {
            // Reaches a whole unit below the base so that the trim also fills the sagging brim.
            canvas.drawRect(QRectF(left, y - 0.22 * tall, width, 0.22 * tall + u), Paint::fill(0xFFF7F4EE));
        } else {
            // The stripes take the first and third quarters of the height, counted from the brim.
            canvas.drawRect(QRectF(left, y - tall / 4, width, tall / 4), Paint::fill(0xFFFF4545));
            canvas.drawRect(QRectF(left, y - 3 * tall / 4, width, tall / 4), Paint::fill(0xFFFF4545));
        }
    }
    const QPointF pompom(x, y - tall - 0.02 * u);
    if (santa)
        paintInkedCircle(canvas, pompom, 0xFFF7F4EE, props::santaPompom * u, ink);
    else
        paintInkedCircle(canvas, pompom, 0xFFC93737, props::partyPompom * u, ink);
}

// The amount only moves the shades, through their centre; they are not faded or scaled.
void shades(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF centre = props::shadesCentre(f, m);
    const double w = 1.06 * (f.spacing + u);
    const double t = 0.86 * u;
    QPainterPath& lens = cleared(scratchShape);
    lens.addRoundedRect(boxAround(centre, 2 * w, 2 * t), 0.72 * t, 0.72 * t);
    canvas.drawPath(lens, Paint::fill(0xFF191C24));
    canvas.drawPath(lens, Paint::stroke(0xFF5A6274, 0.09 * u));
    const CanvasSave clipped(canvas);
    canvas.clipPath(lens);
    const double x = centre.x();
    const double cy = centre.y();
    // Both long edges lean by 0.38 w over the lens's height, so the glint keeps an even width of
    // 0.16 w; the clip cuts its ends to the rounded lens.
    QPainterPath& glint = cleared(scratchMark);
    glint.moveTo(x - 0.72 * w, cy + t);
    glint.lineTo(x - 0.34 * w, cy - t);
    glint.lineTo(x - 0.18 * w, cy - t);
    glint.lineTo(x - 0.56 * w, cy + t);
    glint.closeSubpath();
    canvas.drawPath(glint, Paint::fill(withOpacity(0xFFBFD0E8, 0.3)));
}

// The headset's geometry does not depend on the amount, which only fades it in place.
void headset(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const double ink = 0.13 * u;
    const props::Headset h = props::headset(f);
    const double x = h.middle;
    const double wide = h.reach + 0.6 * u;
    // The microphone may reach farther left or lower than the cups, so the layer's box takes
    // whichever goes farther.
    const QPointF from(std::min(x - wide, h.mic.x() - u), h.top - u);
    const QPointF to(x + wide, std::max(h.cupY + h.cupHeight, h.mic.y()) + u);
    const Fading fading(canvas, m, QRectF(from, to));
    QPainterPath& band = cleared(scratchShape);
    band.moveTo(h.bandEnd);
    // The right half mirrors the left about the middle as 2x minus the left value: with the middle
    // at 100, an end at 70 is matched by one at 130.
    band.cubicTo(h.pull, QPointF(2 * x - h.pull.x(), h.pull.y()), QPointF(2 * x - h.bandEnd.x(), h.bandEnd.y()));
    inkLine(canvas, band, 0.2 * u, ink);
    QPainterPath& boom = cleared(scratchShape);
    boom.moveTo(x - h.reach, h.cupY + 0.2 * h.cupHeight);
    // The control point lies straight below the cup at the microphone's height, so the boom leaves
    // the cup vertically and meets the microphone level.
    boom.quadTo(x - h.reach, h.mic.y(), h.mic.x(), h.mic.y());
    inkLine(canvas, boom, 0.08 * u, ink);
    paintInkedCircle(canvas, h.mic, 0xFF2A2E38, 0.14 * u, ink);
    // The cups come after the boom to cover the end of it that starts inside the left cup.
    for (const double side : { -1.0, 1.0 }) {
        QPainterPath& cup = cleared(scratchShape);
        cup.addRoundedRect(boxAround({ x + side * h.reach, h.cupY }, 0.5 * u, h.cupHeight), 0.225 * u, 0.225 * u);
        paintInked(canvas, cup, 0xFF4A5163, ink);
        canvas.drawRoundedRect(boxAround({ x + side * (h.reach + 0.06 * u), h.cupY }, 0.25 * u, 0.527 * u), 0.125 * u,
            0.125 * u, Paint::fill(0xFF7C8CF8));
    }
}

void bow(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF knot = props::bowKnot(f, m);
    // The amount scales the loops and the knot but not the ink, which keeps its width while the
    // bow grows.
    const double w = 0.62 * u * m;
    for (const double side : { -1.0, 1.0 }) {
        QPainterPath& loop = cleared(scratchShape);
        loop.moveTo(knot);
        loop.lineTo(knot.x() + side * w, knot.y() - 0.62 * w);
        loop.lineTo(knot.x() + side * w, knot.y() + 0.62 * w);
        loop.closeSubpath();
        paintInked(canvas, loop, pink, 0.13 * u);
    }
    // Painted last, the knot hides the point where the two loops meet.
    paintInkedCircle(canvas, knot, pink, 0.3 * w, 0.13 * u);
}

void snotBubble(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const double p = 0.95 * u * m;
    const QPointF centre = props::snotCentre(f, p);
    canvas.drawCircle(centre, p, Paint::fill(0x70C8ECFF));
    // The line thins with the bubble but stops at 0.035 units, the floor taking over once the
    // radius falls below half a unit, at an amount of about 0.53.
    canvas.drawCircle(centre, p, Paint::stroke(bubbleLine, std::max(0.035 * u, 0.07 * p)));
    canvas.drawArc(circleBox(centre, 0.68 * p), 1.1 * pi, 0.42 * pi, false,
        Paint::stroke(0xEEFFFFFF, std::max(0.03 * u, 0.11 * p), StrokeCap::round));
    canvas.drawCircle(centre + QPointF(0.34 * p, 0.3 * p), 0.09 * p, Paint::fill(0xEEFFFFFF));
}

// Plays as the amount falls from 1 to 0: the ring widens from p to 1.5 p and the drops fly from
// 1.1 p out to 2 p, all thinning and fading. At 0.5 the ring is at 1.25 p and the drops at 1.55 p.
void snotPop(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const double q = 1 - m;
    const double p = 0.57 * u;
    // Placed by the fixed radius, not the widening one, so the burst stays centred on one point.
    const QPointF centre = props::snotCentre(f, p);
    canvas.drawCircle(centre, p * (1 + 0.5 * q), Paint::stroke(withOpacity(bubbleLine, m), std::max(0.03 * u, 0.08 * p) * m));
    for (int i = 0; i < 6; ++i) {
        const double angle = i * pi / 3 + 0.4;
        const double distance = p * (1.1 + 0.9 * q);
        canvas.drawCircle(centre + QPointF(distance * std::cos(angle), distance * std::sin(angle)), 0.12 * p * m,
            Paint::fill(withOpacity(white, m)));
    }
}

// Six tapering segments follow the spine from the mouth, and what is still rolled up shows as a
// curl at the end.
void blower(Canvas& canvas, const PropFrame& f, double m)
{
    const double u = f.unit;
    const QPointF start = props::blowerStart(f);
    const props::Blower shape = props::blower(f, m);
    const double c = 1 - shape.unrolled;
    const CanvasSave saved(canvas);
    canvas.translate(start);
    canvas.rotate(props::blowerTurn);
    const double ink = 0.0715 * u;
    for (int i = 0; i < 6; ++i) {
        const QPointF p = shape.spine(i / 6.0);
        const QPointF end = shape.spine((i + 1) / 6.0);
        // Each segment stops 16% short of the next one's start, which leaves a gap for the ink
        // between them.
        const QPointF q = end + 0.16 * (p - end);
        const QPointF along = q - p;
        const double length = std::hypot(along.x(), along.y());
        // A segment this short has no usable direction, and dividing by its length below could
        // divide by zero.
        if (length < 0.01)
            continue;
        const QPointF normal(-along.y() / length, along.x() / length);
        // Half widths, from 0.22 units at the mouth to about 0.092 at the far end; each segment
        // starts as wide as the last one ended.
        const double from = 0.22 * u * (1 - 0.58 * i / 6);
        const double to = 0.22 * u * (1 - 0.58 * (i + 1) / 6);
        QPainterPath& segment = cleared(scratchShape);
        segment.moveTo(p + normal * from);
        segment.lineTo(q + normal * to);
        segment.lineTo(q - normal * to);
        segment.lineTo(p - normal * from);
        segment.closeSubpath();
        paintInked(canvas, segment, i % 2 == 0 ? pink : gold, ink);
    }
    // Fully unrolled, or nearly so, there is no curl left to draw.
    if (c <= 0.02)
        return;
    const double r = shape.curlRadius;
    const QPointF curl = shape.curlCentre();
    paintInkedCircle(canvas, curl, gold, r, ink);
    const Paint line = Paint::stroke(propInk, 0.0858 * u, StrokeCap::round);
    // The start angle moves one and a half turns as c goes from 1 to 0, so the spiral spins while
    // the blower unrolls.
    canvas.drawArc(circleBox(curl, 0.62 * r), 3 * pi * c, 1.15 * pi, false, line);
    canvas.drawArc(circleBox(curl, 0.3 * r), 3 * pi * c + pi, 0.9 * pi, false, line);
}

void drawProp(Canvas& canvas, const PropFrame& f, const WornProp& worn)
{
    const double m = worn.amount;
    if (m <= 0.01)
        return;
    // There is no default, so a compiler that checks enum switches can point out a new prop not
    // handled here.
    switch (worn.prop) {
    case FaceProp::none:
        return;
    case FaceProp::crown:
        return crown(canvas, f, m);
    case FaceProp::partyHat:
        return hat(canvas, f, m, false);
    case FaceProp::santaHat:
        return hat(canvas, f, m, true);
    case FaceProp::shades:
        return shades(canvas, f, m);
    case FaceProp::headset:
        return headset(canvas, f, m);
    case FaceProp::blower:
        return blower(canvas, f, m);
    case FaceProp::bow:
        return bow(canvas, f, m);
    case FaceProp::snotBubble:
        return snotBubble(canvas, f, m);
    case FaceProp::snotPop:
        return snotPop(canvas, f, m);
    // The props that stand on the ground use their own spot and not the face's frame.
    case FaceProp::sprig:
    case FaceProp::heart:
    case FaceProp::moon:
    case FaceProp::star:
    case FaceProp::toy:
    case FaceProp::pennant:
    case FaceProp::pebble:
    case FaceProp::diya:
    case FaceProp::pumpkin:
        return paintKeepsake(canvas, worn.prop, worn.spot, m);
    }
}

}

ChannelSet PropsPart::channels() const
{
    ChannelSet set;
    set.set(indexOf(Channel::props));
    return set;
}

// Tells whether there is anything to paint; paint asks it first and skips the measuring for an
// empty wardrobe.
bool PropsPart::shows(const PartContext& context) const
{
    return context.pose.wardrobe().count() > 0;
}

void PropsPart::paint(const PartContext& context) const
{
    if (!shows(context))
        return;
    const FaceFrame& frame = context.frame;
    const EyeStyleSpec& spec = context.spec;
    const GroundSpot first = firstGroundSpot(propBodyRect(frame, spec), frame.unit, frame.size);
    const WornProps worn = wornProps(context.pose.wardrobe(), first, frame.surface, spec.crownProps);
    // Canvas units to a device pixel: the transform's mean stretch.
    const double stretch = std::sqrt(std::abs(context.canvas.transform().determinant()));
    // A transform scaling by 2 both ways has determinant 4 and stretch 2, so a pixel is half a
    // unit. A collapsed transform has stretch 0 and passes 0 instead of dividing by it.
    const PropFrame f = propFrame(frame, spec, context.config, context.pose, stretch > 0 ? 1 / stretch : 0.0);
    // Later props in the list are painted over earlier ones.
    for (int i = 0; i < worn.count; ++i)
        drawProp(context.canvas, f, worn.props[i]);
}

}
