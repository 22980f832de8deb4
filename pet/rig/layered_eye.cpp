/*
 * Draws one eye of a face from a pose, either as a stack of layers or whole as a heart or star.
 * The paint method gathers gaze, closing and body placement into an EyeCall, then draws the body
 * directly or, for a caret squint, inside a squashed, fading layer with the brow added afterwards.
 * The body code first settles the outline and lid shapes, because the glow, clips, strokes and
 * lashes are cut from or follow them, then paints from back to front. Paths and gradients are kept
 * in mutable members and refilled as needed, so one part must not paint on two threads at once.
 */
#include "pet/rig/layered_eye.h"

#include "pet/core/pose.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/face_features.h"
#include "pet/rig/flat_eye_contour.h"
#include "pet/rig/mouth_painter.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/iris_outline.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

using layered_eye::EyeCall;

constexpr Argb black = 0xFF000000;
constexpr Argb white = 0xFFFFFFFF;
constexpr int linerSamples = 72;
constexpr int lashSamples = 96;
// How far shut a plain body's covering lids start to turn into its skin: a blink still
// shows the lids' own colour.
constexpr double lidsTurnSkin = 0.6;

Side sideOf(bool left)
{
    return left ? Side::left : Side::right;
}

// Mixes alpha along with the colour channels, rounding each. Keep t within 0..1, or a channel can
// leave 0..255. A channel going from 255 to 0 at t = 0.2 gives 204.
Argb lerpArgb(Argb a, Argb b, double t)
{
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return argbOf(mix(alphaOf(a), alphaOf(b)), mix(redOf(a), redOf(b)), mix(greenOf(a), greenOf(b)),
        mix(blueOf(a), blueOf(b)));
}

// The liner: nothing below the centre line, full along the top, thicker toward the outer
// corner when winged.
void drawLidLine(Canvas& canvas, std::vector<QPointF>& points, QPainterPath& scratch, const QPainterPath& outline,
    QPointF c, Argb colour, double thickness, double wing)
{
    // The sample count also sizes the widths array below, so the points must never outnumber
    // linerSamples.
    contourPointsInto(points, outline, linerSamples);
    if (points.size() < 8)
        return;
    double top = points[0].y();
    double minX = points[0].x();
    double maxX = points[0].x();
    std::size_t bottom = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        top = std::min(top, points[i].y());
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        if (points[i].y() > points[bottom].y())
            bottom = i;
    }
    // An outline that does not rise above the centre has no top to line, and the height would be a
    // zero or negative divisor below.
    if (c.y() - top <= 0)
        return;
    // Starting at the lowest point puts the ribbon's two ends where the width is zero, so no seam
    // shows along the top.
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(bottom), points.end());
    const double half = std::max(0.000001, (maxX - minX) / 2);
    std::array<double, linerSamples> widths {};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // u is the height above the centre line, 0 at or below it and 1 at the top. Smoothing it
        // to n and squaring that keeps the line thin until well up the side: u = 0.5 gives n = 0.5
        // and a quarter of the full width.
        const double u = clampTo((c.y() - points[i].y()) / (c.y() - top), 0.0, 1.0);
        const double n = u * u * (3 - 2 * u);
        if (wing != 0) {
            // m runs from 0 at the inner corner to 1 at the outer, as wing carries the side's
            // sign. Toward the outer corner the width follows the square root of u instead of n
            // squared, so the line stays thick lower down. At the very top the factor is m + 0.35:
            // 0.85 in the middle, 1.35 if the top lies at the outer corner.
            const double m = clampTo(((points[i].x() - c.x()) * wing / half + 1) / 2, 0.0, 1.0);
            widths[i] = thickness * 0.5 * (n * n + (std::sqrt(u) - n * n) * m * m) * (m + 0.35);
        } else {
            widths[i] = thickness * 0.5 * n * n;
        }
    }
    ribbonInto(scratch, points, std::span<const double>(widths.data(), points.size()));
    canvas.drawPath(scratch, Paint::fill(colour));
}

struct KeptPoint {
    QPointF point;
    double angle = 0.0;
};

// One lash along the quadratic root-control-tip, tapering from `width` at the root.
template<std::size_t Samples, typename HalfWidth>
void fillLash(Canvas& canvas, QPainterPath& scratch, QPointF root, QPointF control, QPointF tip, HalfWidth halfWidth,
    const Paint& paint)
{
    std::array<QPointF, Samples> points {};
    std::array<double, Samples> widths {};
    for (std::size_t i = 0; i < Samples; ++i) {
        // Needs at least two samples, since one would divide by zero. The first lies exactly on
        // the root and the last on the tip.
        const double s = static_cast<double>(i) / (Samples - 1);
        points[i] = root * ((1 - s) * (1 - s)) + control * (2 * (1 - s) * s) + tip * (s * s);
        widths[i] = halfWidth(s);
    }
    ribbonInto(scratch, points, widths);
    canvas.drawPath(scratch, paint);
}

// Lowers a lash root to the upper lid's edge where the lid has come down past it, so lashes ride
// on the lid. Since y grows downward, the larger y is the lower point. Where the lid has no edge
// at that x, the root stays put.
QPointF rootUnder(QPointF p, const LidGeometry& lids)
{
    if (const std::optional<double> edge = upperLidEdge(lids, p.x()))
        p.setY(std::max(p.y(), *edge));
    return p;
}

// Divides by the distance, so p must differ from c. Both callers skip a point equal to the centre
// first.
QPointF unitFrom(QPointF c, QPointF p)
{
    const QPointF d = p - c;
    const double length = std::hypot(d.x(), d.y());
    return d / length;
}

void drawLashes(Canvas& canvas, std::vector<QPointF>& points, QPainterPath& scratch, const QPainterPath& outline,
    const EyeConfig& config, const EyeStyleSpec& spec, bool left, double r, const LidGeometry& lids)
{
    const QPointF c = lids.centre;
    contourPointsInto(points, outline, lashSamples);
    if (points.size() <= 15)
        return;
    // Mirrors x so that angles mean the same for both eyes: near 0 at the outer corner, a quarter
    // turn at the top, near pi at the inner corner. Only points strictly above the centre are
    // kept, so the angles stay between those ends.
    const double h = left ? -1.0 : 1.0;
    std::array<KeptPoint, lashSamples> kept {};
    std::size_t count = 0;
    for (const QPointF& p : points) {
        if (p.y() < c.y())
            kept[count++] = { p, std::atan2(c.y() - p.y(), (p.x() - c.x()) * h) };
    }
    if (count < 8)
        return;
    const Paint paint = Paint::fill(withOpacity(static_cast<Argb>(config.rimColor), 0.95));
    // Takes in the resting or posed hood as well as the blink. Fold and contour eyes pass a lid
    // close of 0, so for them only the hood counts here.
    const double closed = clampTo(lids.close + lids.hood, 0.0, 1.0);
    const int n = spec.lashCount;

    if (spec.winged > 0) {
        // Winged lashes fade rather than shorten: full up to 0.45 closed, half at 0.65, gone from
        // 0.85.
        const double fade = clampTo(1 - (closed - 0.45) / 0.4, 0.0, 1.0);
        if (fade <= 0)
            return;
        const Paint faded = Paint::fill(withOpacity(static_cast<Argb>(config.rimColor), 0.95 * fade));
        // A direction of unit length, outward and slightly up, toward which the winged lashes are
        // bent.
        const QPointF sweep(h * 0.91192, -0.41036);
        for (int i = 0; i < n; ++i) {
            const double t = n == 1 ? 1.0 : static_cast<double>(i) / (n - 1);
            // Spreads the lashes from 68 degrees down to 32 above the outer side, so three stand
            // at 68, 50 and 32. A single lash takes t = 1, which gives it the outermost place and
            // avoids dividing by zero.
            const double wanted = (68 - 36 * t) * std::numbers::pi / 180;
            std::size_t best = 0;
            for (std::size_t j = 1; j < count; ++j) {
                if (std::abs(kept[j].angle - wanted) < std::abs(kept[best].angle - wanted))
                    best = j;
            }
            if (kept[best].point == c)
                continue;
            // The direction comes from the outline point before the lid lowers it, so a lash keeps
            // its lean while its root rides down.
            const QPointF u = unitFrom(c, kept[best].point);
            const QPointF p = rootUnder(kept[best].point, lids);
            const bool last = i == n - 1;
            // Outer lashes follow the sweep more: the blend grows from 0.42 at the first to 0.70
            // at the last of several, which is also 1.4 times longer.
            const double blend = 0.42 + 0.22 * t + (last ? 0.06 : 0.0);
            const double length = r * spec.lashLength * (1.25 + 0.25 * t) * (last ? 1.4 : 1.0);
            const double width = r * (last ? 0.16 : 0.135) * (0.9 + 0.2 * t) * 0.5;
            // Sunk a little toward the centre so that the lash starts inside the rim and leaves no
            // gap.
            const QPointF root = p - u * (0.06 * r);
            QPointF d = u * (1 - blend) + sweep * blend;
            // A blend of two unit vectors is shorter than one unless they agree, so it is brought
            // back to unit length before the lash length is applied.
            d /= std::hypot(d.x(), d.y());
            const QPointF control = root + d * (0.55 * length) + sweep * (0.12 * length);
            const QPointF tip = root + d * length + sweep * (0.12 * length) + QPointF(0, -0.16 * length);
            fillLash<15>(canvas, scratch, root, control, tip, [&](double s) { return width * std::pow(1 - s, 1.35); },
                faded);
        }
        return;
    }

    // From the inner corner outward.
    std::sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count),
        [](const KeptPoint& a, const KeptPoint& b) { return a.angle > b.angle; });
    for (int j = 0; j < n; ++j) {
        // Lashes sit at the middles of n equal steps, and the power pushes them outward. The roots
        // fall between 18 and 96 percent of the way along the upper contour: a lone lash has m =
        // 0.5, o of about 0.58, and sits about 63 percent along.
        const double m = (j + 0.5) / n;
        const double o = std::pow(m, 0.78);
        const auto index = static_cast<std::size_t>(std::lround((0.78 * o + 0.18) * static_cast<double>(count - 1)));
        const QPointF start = kept[std::min(index, count - 1)].point;
        if (start == c)
            continue;
        QPointF u = unitFrom(c, start);
        const QPointF p = rootUnder(start, lids);
        const bool last = j == n - 1;
        // Turns the lash from the outer side over the top, by 0.3 rad plus more toward the outer
        // corner. Directions there point nearly sideways, so the larger turn stands those lashes
        // up. The sign of h mirrors the turn between the eyes.
        const double beta = -h * (0.66 * o + 0.3 + (last ? 0.22 : 0.0));
        u = QPointF(u.x() * std::cos(beta) - u.y() * std::sin(beta), u.x() * std::sin(beta) + u.y() * std::cos(beta));
        // These lashes do not fade as the eye shuts; they lose up to 35 percent of their length
        // instead.
        const double length
            = r * spec.lashLength * (1.3 * o + 0.7) * (last ? 1.15 : 1.0) * (1 - 0.35 * closed);
        const double width = r * 0.09 * (0.7 * o + 0.7) * (last ? 1.5 : 1.0);
        const double bend = -h * 0.34 * length;
        const QPointF tip = p + u * length + QPointF(-u.y(), u.x()) * bend;
        const QPointF control = p + u * (0.55 * length);
        fillLash<10>(canvas, scratch, p, control, tip,
            [&](double s) { return width * 0.5 * (1 - s) * (1 - 0.35 * s); }, paint);
    }
}

// Leaves drawing only where the lids are not, or unclipped when lids is null. The clip also ends
// four half sizes from the centre, so wider drawing would be cut. It stays in force on the canvas,
// so call it inside a save.
void clipOutsideLids(Canvas& canvas, QPointF c, const QPainterPath* lids, double w, double v, QPainterPath& scratch)
{
    if (!lids)
        return;
    scratch.clear();
    scratch.addRect(QRectF(c.x() - 4 * w, c.y() - 4 * v, 8 * w, 8 * v));
    canvas.clipPath(scratch.subtracted(*lids));
}

}

namespace layered_eye {

void drawCaret(Canvas& canvas, QPointF c, const face_ink::Crease& crease, bool left, double r, double amount)
{
    // The amount scales the size, offset, stroke width and opacity together, so the caret grows
    // out of the eye's centre. At 1 its tip lies 0.34 of the radius toward the middle of the face
    // and its arms reach 0.62 back from there.
    const double q = clampTo(amount, 0.0, 1.0);
    const double d = left ? 1.0 : -1.0;
    const QPointF apex(c.x() + d * 0.34 * r * q, c.y());
    const double e = 0.62 * r * q;
    QPainterPath caret;
    caret.moveTo(apex.x() - d * e, c.y() - 0.78 * e);
    caret.lineTo(apex);
    caret.lineTo(apex.x() - d * e, c.y() + 0.78 * e);
    canvas.drawPath(caret, Paint::stroke(withOpacity(crease.ink, q), crease.widthOver(0.17 * r) * q, StrokeCap::round,
                               StrokeJoin::round));
}

Argb swapInk(const EyeConfig& config, EyeSwap figure)
{
    const Argb face = face_ink::faceOf(config);
    // The iris is tried before the sclera. A colour less than half opaque is passed over, since it
    // would not carry the figure on its own.
    for (const Argb candidate : { config.iris(), config.sclera() }) {
        if (alphaOf(candidate) < 128)
            continue;
        if (MouthPainter::readableOn(candidate, face, 0.16, 0.3))
            return candidate;
    }
    return figure == EyeSwap::star ? 0xFFFFC83D : 0xFFE8496A;
}


}

ChannelSet LayeredEyePart::channels() const
{
    ChannelSet set;
    // The closing, width, height and caret channels are picked by side; the remaining ones are
    // shared by both eyes.
    for (const Channel c : { m_left ? Channel::eyeCloseLeft : Channel::eyeCloseRight,
             m_left ? Channel::eyeWidthLeft : Channel::eyeWidthRight,
             m_left ? Channel::eyeHeightLeft : Channel::eyeHeightRight,
             m_left ? Channel::eyeCaretLeft : Channel::eyeCaretRight, Channel::eyeTilt, Channel::eyeHood,
             Channel::eyeSquash, Channel::eyeMotif, Channel::irisMotif, Channel::pupilScale, Channel::irisScale,
             Channel::gazeX, Channel::gazeY, Channel::gazeWeight, Channel::gazeCross })
        set.set(indexOf(c));
    return set;
}

namespace {

// The eye drawn whole as a heart or a star.
void drawSwappedEye(Canvas& canvas, QPainterPath& outline, const EyeCall& call, const EyeConfig& config,
    const EyeStyleSpec& spec, const Pose& pose)
{
    const PoseFigures figures(pose);
    const double q = clampTo(pose[Channel::eyeMotif], 0.0, 1.0);
    const EyeSwap figure = figures.eyeFigure();
    // Goes into the aspect below, so a blink flattens the figure instead of bringing lids over it.
    const double open = clampTo(1 - clampTo(call.close, 0.0, 1.0), 0.0, 1.0);
    // Allow for rounding: a close of 0.99 is shut.
    if (open <= 0.01 + 1e-9)
        return;
    const Side side = sideOf(call.left);
    const double radius = call.radius * (1 + 0.18 * q) * figures.eyeWidth(side);
    const double aspect = spec.eyeAspect * pose[Channel::eyeSquash] * figures.eyeHeight(side) * open;
    IrisOutline::pathInto(outline, call.centre,
        { .from = IrisShape::circle, .to = figure == EyeSwap::star ? IrisShape::star : IrisShape::heart, .amount = q },
        { .radius = radius, .aspect = aspect });
    const Argb ink = layered_eye::swapInk(config, figure);
    canvas.drawPath(outline, Paint::fill(ink));
    // Falls back to a dark glint on a light figure and a white one on a dark figure when the
    // configured highlight would not show.
    const Argb glint = MouthPainter::readableOn(static_cast<Argb>(config.highlightColor), ink)
        ? static_cast<Argb>(config.highlightColor)
        : (MouthPainter::luminance(ink) > 0.5 ? 0xFF201820 : white);
    const CanvasSave saved(canvas);
    canvas.clipPath(outline);
    canvas.drawCircle(call.centre + QPointF(-0.34 * radius, -0.36 * radius * aspect), 0.24 * radius * q,
        Paint::fill(withOpacity(glint, 0.9)));
}

}

void LayeredEyePart::paint(const PartContext& context) const
{
    const Pose& pose = context.pose;
    QPointF poseGaze(pose[Channel::gazeX], pose[Channel::gazeY]);
    // Both eyes share one gazeX, so a crossing gaze needs it negated for one of them: 0.4 becomes
    // 0.4 on the right and -0.4 on the left. This happens before the blend, so the context's own
    // gaze is not flipped.
    if (m_left && pose[Channel::gazeCross] != 0)
        poseGaze.setX(-poseGaze.x());
    const EyeCall call {
        .centre = context.frame.eyeCentre(m_left),
        .radius = context.frame.eyeRadius,
        .close = PoseFigures(pose).eyeClose(sideOf(m_left)),
        .gaze = blendGaze(m_left ? context.gazeLeft : context.gazeRight, poseGaze, pose[Channel::gazeWeight]),
        .left = m_left,
        .time = context.scene.time,
        .momentS = context.scene.momentS,
        .sceneOffset = context.scene.offset,
        .bodyCentre = context.frame.headCentre() + QPointF(0, eye_fit::bodyDrop * context.frame.unit),
        .bodyRadius = context.frame.bodyRadius,
    };
    if (!std::isfinite(call.radius) || !(call.radius > 0))
        return;
    Canvas& canvas = context.canvas;
    const EyeStyleSpec& spec = context.spec;
    const face_ink::Crease crease = face_ink::creaseOf(context.config, spec, context.frame, context.canvas);
    const PoseFigures figures(pose);
    const Side side = sideOf(m_left);
    const double k = figures.eyeCaret(side);
    // Written as a negation so that a NaN caret also takes the plain route. A contour eye always
    // goes this way, as it works the caret into its own outline in drawBody.
    if (!(k > 0.01) || spec.lidStyle == LidStyle::contour) {
        drawBody(canvas, call, context.config, spec, pose, crease, Brow::with);
        return;
    }
    // The squint squashes the eye itself, so the eye inside it is drawn open; a blink at the same
    // time would close it twice.
    EyeCall still = call;
    still.close = 0;
    layered_eye::squint(canvas, call.centre, crease, m_left, call.radius, k,
        [&] { drawBody(canvas, still, context.config, spec, pose, crease, Brow::without); });
    // The brow stays while the eye squints, where the open eye has it, turned with the eye.
    const CanvasSave turned(canvas);
    // Repeats the turn drawBody makes. That one pivots on p, which equals the centre when close is
    // 0, so the brow lands where the open eye would have it.
    const double angle = (m_left ? -1.0 : 1.0) * spec.eyeAngle;
    if (angle != 0) {
        canvas.translate(call.centre);
        canvas.rotate(angle);
        canvas.translate(-call.centre);
    }
    drawStyledBrow(canvas, call.centre, context.config, spec, pose, m_left, call.radius * figures.eyeWidth(side),
        call.radius * spec.eyeAspect * pose[Channel::eyeSquash] * figures.eyeHeight(side));
}

void LayeredEyePart::drawBody(Canvas& canvas, const EyeCall& call, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, const face_ink::Crease& crease, Brow brow) const
{
    const PoseFigures figures(pose);
    if (figures.eyeFigure() != EyeSwap::none && pose[Channel::eyeMotif] > 0.01) {
        drawSwappedEye(canvas, m_outline, call, config, spec, pose);
        return;
    }
    const Side side = sideOf(call.left);
    const LidStyle style = spec.lidStyle;
    const double close = call.close;
    const double r = call.radius;
    const QPointF c = call.centre;
    const double cl = clampTo(close, 0.0, 1.0);
    // How far a fold eye has folded. It starts slowly and linearly, then speeds up: close 0.275
    // gives 0.09, 0.55 gives 0.18 and 1 gives 1. Other styles keep 0.
    const double g = style != LidStyle::fold ? 0.0
        : cl <= 0.55                         ? cl / 0.55 * 0.18
                                             : 0.18 + 0.82 * smoothstepBetween(0.55, 1, cl);
    // Fold and contour eyes close by changing their outline, so no covering lid may follow the
    // blink as well; their lids come from the hood alone.
    const double lidClose = style == LidStyle::fold || style == LidStyle::contour ? 0.0 : close;
    const double squash = pose[Channel::eyeSquash];
    const double w = r * figures.eyeWidth(side);
    // A contour eye splits the squash so that it is not applied twice: the part above 1 stretches
    // the height here and the part below 1 goes into the contour state. A squash of 1.2 gives 1.2
    // and 1, one of 0.8 gives 1 and 0.8.
    const double rawHeight = r * spec.eyeAspect * (style == LidStyle::contour ? std::max(1.0, squash) : squash)
        * figures.eyeHeight(side);
    // A folded eye keeps at least 5.5 percent of its height, so its path never collapses to a
    // line.
    const double v = style == LidStyle::fold ? std::max(rawHeight * (1 - g), 0.055 * rawHeight) : rawHeight;
    if (!std::isfinite(w) || !std::isfinite(v) || !(w > 0) || !(v > 0))
        return;
    // Pixel cells laid from the eye's centre, so both eyes are cut alike.
    const PixelGrid grid { c, spec.pixels >= 1 ? 2 * r / spec.pixels : 0.0 };
    // The folding eye sinks as it flattens, by up to 0.84 of its open height, so it shuts near its
    // lower edge and not across the middle.
    const QPointF p = style == LidStyle::fold ? c + QPointF(0, 0.84 * rawHeight * g) : c;
    const double tilt = pose[Channel::eyeTilt];
    // Lids resting down lift off as the eye closes, so that they meet where shut lids do.
    const double hood = std::max(pose[Channel::eyeHood], spec.restHood * (1 - cl));

    // Remembered before the optional save, so the restore at the end is right whether or not the
    // eye was turned. A return added between the two must restore as well.
    const int depth = canvas.saveCount();
    const double angle = (call.left ? -1.0 : 1.0) * spec.eyeAngle;
    if (angle != 0) {
        canvas.save();
        canvas.translate(p);
        canvas.rotate(angle);
        canvas.translate(-p);
    }

    const double bulge = style == LidStyle::fold ? 0.3 * w * smoothstepBetween(0.45, 1, g) : 0.0;
    double pupilDrop = 0.0;
    // How far the eye has closed onto a crease: the contour's band, or the fold's arc.
    double closing = style == LidStyle::fold ? smoothstepBetween(0.18, 1.0, g) : 0.0;
    if (style == LidStyle::contour) {
        const FlatEyeState state { .close = close,
            .hood = hood,
            .tilt = tilt,
            .squash = std::min(1.0, squash),
            .caret = figures.eyeCaret(side) };
        const ContourEye contour = contourEyePoints(state, side, c.x(), c.y(), w, v);
        flatPathInto(m_outline, contour.points);
        pupilDrop = contour.pupilDrop;
        closing = contour.closing;
    } else if (bulge > 0.01) {
        foldedEyePathInto(m_outline, p, w, v, bulge);
    } else {
        eyePathInto(m_outline, p, spec.eyeShape, call.left, w, v);
    }
    // Has to come before the lids, clips and strokes, which use the outline as it stands from here
    // on; cutting it later would leave them on the smooth shape.
    m_iris->marks().pixelate(m_outline, grid);

    const double overhang = r * (spec.outlineWidth + 3 * spec.rimGlow) + 3;
    const LidGeometry lidGeometry { .centre = c,
        .halfWidth = w,
        .halfHeight = v,
        .close = lidClose,
        .tilt = tilt,
        .hood = hood,
        .overhang = overhang };
    const bool hasLids = lidShapesInto(m_lidShapes, lidEdgeFor(style), style, lidGeometry);
    // Uniting paths is needed only when both lids show; a lone lid is copied. Without lids m_lids
    // may still hold an earlier frame's shape, so below it is read only under hasLids or through
    // the pointer, which is then null.
    if (hasLids) {
        if (m_lidShapes.upper.isEmpty())
            m_lids = m_lidShapes.lower;
        else if (m_lidShapes.lower.isEmpty())
            m_lids = m_lidShapes.upper;
        else
            m_lids = m_lidShapes.upper.united(m_lidShapes.lower);
    }
    const QPainterPath* lids = hasLids ? &m_lids : nullptr;
    // Lids shut over the whole eye hide all of it: drawn, its antialiased edge would show
    // round the lids as a faint ring.
    const bool hidden = hasLids && lidClose >= 1;

    if (spec.rimGlow > 0 && !hidden) {
        const CanvasSave saved(canvas);
        clipOutsideLids(canvas, c, lids, w, v, m_scratch);
        // The flash channel brightens the glow: opacity is 0.55 at flash 0 and 0 at -1, and it
        // reaches its cap of 1 at about 0.82.
        m_glow.paint(canvas, m_outline,
            withOpacity(static_cast<Argb>(config.rimColor), clampTo((pose[Channel::flash] + 1) * 0.55, 0.0, 1.0)),
            r * spec.rimGlow, EyeGlow::Frame { c, QSizeF(w, v) });
    }

    if (!hidden) {
        const CanvasSave saved(canvas);
        canvas.clipPath(hasLids ? m_outline.subtracted(m_lids) : m_outline);
        if (spec.scleraShade > 0 && !grid.isOn()) {
            const ShadeKey key { .centre = c, .radius = std::min(w, v), .sclera = config.sclera(), .shade = spec.scleraShade };
            const std::size_t eye = call.left ? 0 : 1;
            std::optional<Gradient>& shade = m_shades[eye];
            ShadeKey& kept = m_shadeKeys[eye];
            const bool sameColours = kept.sclera == key.sclera && kept.shade == key.shade;
            // The kept gradient is reused as it is when nothing changed, and moved when only the
            // centre or radius did. It is rebuilt if a colour changed or the move is refused. The
            // order matters: the optional is tested before it is dereferenced, and the move is
            // tried only for a changed key.
            if (!shade || !sameColours || !(key == kept || shade->moveRadial(c, key.radius))) {
                const std::array<GradientStop, 2> stops { {
                    { 0.65, config.sclera() },
                    { 1.0, lerpArgb(config.sclera(), withAlpha(black, alphaOf(config.sclera())), spec.scleraShade) },
                } };
                shade = Gradient::radial(c, key.radius, stops);
            }
            kept = key;
            Paint paint = Paint::fill(white);
            // Points into the kept optional, which must not be reset before the draw.
            paint.shader = &*shade;
            canvas.drawPath(m_outline, paint);
        } else {
            canvas.drawPath(m_outline, Paint::fill(config.sclera()));
        }
        // Painted under the same clip as the sclera, so the iris cannot spill over the lids or
        // past the outline. It stays about the open eye's centre, not the sinking one, and shrinks
        // as a fold eye closes.
        m_iris->paint(canvas,
            { .eyeCentre = c,
                .eyeRadius = r,
                .halfWidth = w,
                .halfHeight = v,
                .gaze = call.gaze,
                .cell = grid.cell,
                .foldShrink = style == LidStyle::fold ? std::pow(1 - g, 1.2) : 1.0,
                .pupilDrop = pupilDrop,
                .time = call.time,
                .momentS = call.momentS,
                .sceneOffset = call.sceneOffset },
            config, spec, pose);
    }

    const double outlineWidth = r * spec.outlineWidth;
    if (hasLids) {
        // Each lid with its edge across the eye drawn as the liner is, the upper lid over the
        // lower: where they meet, the upper lid's edge is the shut eye's crease.
        const CanvasSave saved(canvas);
        canvas.clipPath(m_outline);
        // A lid of a plain body's own colour is its skin, lit as the body is. A plain body's
        // lids turn into its skin as they shut, so that a shut eye is a crease on the face and
        // not a covered hole.
        const Argb lidColour = static_cast<Argb>(config.lidColor);
        const Argb face = face_ink::faceOf(config);
        const bool plain = !spec.texture && !spec.custom;
        // 0 until the lids are 0.6 shut and 1 when fully shut. It stays 0 for textured or custom
        // bodies, which have no plain skin to turn into.
        const double skinned = plain ? smoothstepBetween(lidsTurnSkin, 1.0, lidClose) : 0.0;
        const bool skin = plain && lidColour == face;
        const Paint bodySkin = plain ? m_skin.skin(face, call.bodyCentre, call.bodyRadius) : Paint {};
        const Paint lid = skin ? bodySkin : Paint::fill(withOpacity(lidColour, 1 - skinned));
        const Paint edge = Paint::stroke(crease.ink, crease.widthOver(outlineWidth * std::max(1.0, spec.liner)),
            StrokeCap::round, StrokeJoin::round);
        for (const auto& [shape, line] : { std::pair { &m_lidShapes.lower, &m_lidShapes.lowerEdge },
                 std::pair { &m_lidShapes.upper, &m_lidShapes.upperEdge } }) {
            if (shape->isEmpty())
                continue;
            // The skin goes underneath at full strength while the lid's colour fades over it.
            // Fading the lid alone would let the sclera and iris show through.
            if (skinned > 0 && !skin)
                canvas.drawPath(*shape, bodySkin);
            canvas.drawPath(*shape, lid);
            m_lidShade.paint(canvas, *shape, c, w, v, lidColour, 1 - skinned);
            canvas.drawPath(*line, edge);
        }
    }

    // Comes after the lids so that they do not cover it, and within the eye's turn so that it
    // tilts along.
    if (brow == Brow::with)
        drawStyledBrow(canvas, c, config, spec, pose, call.left, w, v);

    if (spec.outlineWidth > 0) {
        const CanvasSave saved(canvas);
        // Keeps the rim and liner off the lids, which have already been drawn with an edge of
        // their own.
        clipOutsideLids(canvas, c, lids, w, v, m_scratch);
        const Argb rim = static_cast<Argb>(config.rimColor);
        // Mitred joins keep the corners of pixel cells square; round ones would soften them.
        const StrokeJoin join = grid.isOn() ? StrokeJoin::miter : StrokeJoin::round;
        canvas.drawPath(m_outline, Paint::stroke(rim, outlineWidth, StrokeCap::butt, join));
        if (spec.liner > 0) {
            drawLidLine(canvas, m_points, m_scratch, m_outline, c, rim, r * spec.outlineWidth * spec.liner,
                spec.winged > 0 ? (call.left ? -1.0 : 1.0) : 0.0);
        }
    }

    // Drawn outside the lid clip, since the lashes root on the lid's edge and cross over it. The
    // same geometry that shaped the lids is passed on, so the roots match the drawn edge.
    if (spec.lashCount > 0)
        drawLashes(canvas, m_points, m_scratch, m_outline, config, spec, call.left, r, lidGeometry);

    // An outline that has closed onto its band is the crease.
    const double shut = smoothstepBetween(0.35, 0.9, closing);
    if (shut > 0.001)
        canvas.drawPath(m_outline,
            Paint::stroke(withOpacity(crease.ink, shut * alphaOf(crease.ink) / 255.0), crease.widthOver(outlineWidth),
                StrokeCap::round, StrokeJoin::round));

    canvas.restoreToCount(depth);
}

}
