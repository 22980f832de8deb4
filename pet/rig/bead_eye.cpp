/*
 * Draws one eye as a solid bead, or as a flat eye when a custom pet's shape document sets a flat
 * pupil. Painting gathers gaze, lid and spacing into a BeadCall, which is drawn directly or, once
 * the caret channel rises, through the squint with its lid held open. The body drawing settles the
 * centre and half-sizes first, then shapes one outline in the scratch and lays fill, glints, rim
 * and crease over it in that order, so each later layer sits on the earlier ones. The brow comes
 * last, outside the bead's tilt.
 */
#include "pet/rig/bead_eye.h"

#include "pet/core/pose.h"
#include "pet/custom/custom_store.h"
#include "pet/rig/argb_mix.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/eye_motif.h"
#include "pet/rig/face_features.h"
#include "pet/rig/layered_eye.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/iris_outline.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

Side sideOf(bool left)
{
    return left ? Side::left : Side::right;
}

// The flat eyes a custom pet's open shape document asks for, drawn twice the bead's size;
// none for other styles and for a document that keeps the beads.
std::optional<FlatEyeLook> customFlatEye(const EyeStyleSpec& spec)
{
    if (!spec.custom)
        return std::nullopt;
    const ShapeDoc* doc = CustomStore::instance().doc();
    if (!doc || !doc->flatPupil)
        return std::nullopt;
    return FlatEyeLook { .pupil = *doc->flatPupil,
        .eyeColour = doc->flatEyeColor,
        .pupilColour = doc->flatPupilColor,
        .sizeFactor = 2.0 };
}

// The share of the distance between the eyes' centres a bead may reach toward the other:
// a tenth of it stays between them.
constexpr double apartShare = 0.45;

// How far the lid has come down: slowly through the first 55% of the close, then eased.
double lidOf(double close)
{
    const double cl = clampTo(finiteOr(close, 0.0), 0.0, 1.0);
    // Both pieces give 0.18 at 0.55, so the lid never jumps: a close of 0.275 gives 0.09, 0.55
    // gives 0.18 and 1 gives 1.
    return cl <= 0.55 ? cl / 0.55 * 0.18 : 0.18 + 0.82 * smoothstepBetween(0.55, 1, cl);
}

}

void drawBead(Canvas& canvas, const BeadCall& call, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, const Scene& scene, BeadScratch& scratch)
{
    const double k = finiteOr(PoseFigures(pose).eyeCaret(sideOf(call.left)), 0.0);
    if (k <= 0.01) {
        drawBeadBody(canvas, call, config, spec, pose, scene, scratch);
        return;
    }
    // The squint does the shutting here, so the copy is drawn with its lid open; otherwise the
    // bead would flatten twice. Its brow is turned off because it is drawn once below, outside the
    // squint.
    BeadCall open = call;
    open.close = 0;
    open.withBrow = false;
    layered_eye::squint(canvas, call.centre, call.crease, call.left, call.radius, k,
        [&] { drawBeadBody(canvas, open, config, spec, pose, scene, scratch); });
    // The brow stays while the bead squints.
    if (call.withBrow) {
        const PoseFigures figures(pose);
        const Side side = sideOf(call.left);
        // A pupilScale of 0.26 is the bead's plain size, so 0.39 makes the brow's eye half as
        // large again. The resting size is used, without the pupil channel's growth or the limit
        // on room.
        const double size = call.radius * config.pupilScale / 0.26;
        drawStyledBrow(canvas, call.centre, config, spec, pose, call.left, size * figures.eyeWidth(side),
            size * spec.eyeAspect * pose[Channel::eyeSquash] * figures.eyeHeight(side));
    }
}

void drawBeadBody(Canvas& canvas, const BeadCall& call, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, const Scene& scene, BeadScratch& scratch)
{
    const PoseFigures figures(pose);
    const Side side = sideOf(call.left);
    const QPointF c = call.centre;
    const QPointF g = call.gaze;
    const double r = call.radius;
    // The cell is the bead's width shared among the style's pixels: a radius of 40 with 16 pixels
    // gives cells of 5. A style with fewer than one pixel passes 0.
    const PixelGrid grid { c, spec.pixels >= 1 ? 2 * r / spec.pixels : 0.0 };
    const double f = lidOf(call.close);

    const EyeMotifLook motif = eyeMotifLook(pose);
    const double m = motif.amount;
    const double channelScale = pose[Channel::pupilScale];
    // A motif grows the bead back to full size. A wide-eyed bead grows no nearer the other
    // eye than its share of the room between them (or its size at rest, where that is
    // larger), so two beads set close never run into one.
    const double rest = config.pupilScale / 0.26;
    // At m = 0 the pupil channel counts in full, at m = 1 not at all: a channel of 0.6 with m =
    // 0.5 gives 0.8 of the resting size.
    const double grown = (channelScale + (1 - channelScale) * m) * rest;
    // The factor 1 + 0.25 * m must match the motif's radius in the outline below, or a grown heart
    // or star would pass the limit.
    const double reachPerScale = r * figures.eyeWidth(side) * (1 + 0.25 * m);
    const double room = std::max(call.apart, r * rest);
    // With r = 40, no motif, normal width, rest 1 and apart 45, a grown scale of 1.3 would reach
    // 52, so s drops to 45 / 40 = 1.125. The height uses s too, so a limited bead keeps its
    // proportions.
    const double s = call.apart > 0 && reachPerScale * grown > room ? room / reachPerScale : grown;

    const double reach = 0.65 * (1 + 0.8 * pose[Channel::gazeWeight]);
    const double tall = r * spec.eyeAspect * pose[Channel::eyeSquash] * figures.eyeHeight(side) * s;
    // The centre sinks as the lid falls: fully shut it lies 0.84 of the open half-height lower, so
    // the crease forms near the bead's lower edge and not across its middle.
    const QPointF p(c.x() + g.x() * r * config.pupilTravel * reach,
        c.y() + g.y() * r * config.pupilTravel * spec.eyeAspect * reach + 0.84 * f * tall);
    const double w = r * figures.eyeWidth(side) * s;
    // The floor keeps a thin sliver, 0.055 of the open half-height, for the crease to be stroked
    // along when f reaches 1.
    const double v = std::max(tall * (1 - f), 0.055 * tall);
    // Returning here skips the brow as well. The test on w also guards the division v / w below.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(w) || !std::isfinite(v) || !(w > 0)
        || !(v > 0))
        return;

    {
        // The save is scoped to this block so that the tilt ends before the brow is drawn.
        const CanvasSave tilted(canvas);
        const double tilt = 0.35 * pose[Channel::eyeTilt];
        // The two eyes turn in opposite directions, mirroring each other: an eyeAngle of 10 with a
        // tilt of 2 gives -8 on the left and 8 on the right.
        const double angle = call.left ? -spec.eyeAngle + tilt : spec.eyeAngle - tilt;
        if (angle != 0) {
            canvas.translate(p);
            canvas.rotate(angle);
            canvas.translate(-p);
        }

        QPainterPath& outline = scratch.outline;
        // A motif replaces the style's own eye shape and its fold altogether, starting from a
        // circle and moving toward the motif's shape by m.
        if (m > 0.01) {
            IrisOutline::pathInto(outline, p, { .from = IrisShape::circle, .to = motif.shape, .amount = m },
                { .radius = w * (1 + 0.25 * m), .aspect = v / w });
        } else {
            const double fold = 0.3 * w * smoothstepBetween(0.45, 1, f);
            if (fold > 0.01)
                foldedEyePathInto(outline, p, w, v, fold);
            else
                eyePathInto(outline, p, spec.eyeShape, call.left, w, v);
        }

        const Argb plain = config.pupil();
        const std::optional<Argb> ink = m > 0.01 ? motifInk(motif.shape) : std::nullopt;
        const Argb colour = ink ? mixArgb(plain, *ink, m) : plain;
        if (grid.isOn()) {
            scratch.marks.pixelate(outline, grid);
            canvas.drawPath(outline, Paint::fill(colour));
        } else {
            const double rim = 0.16 * w * m;
            if (ink && rim > 0.001) {
                // Strokes are centred on the path, hence the doubled widths. With w = 50 and m = 1
                // the plain stroke reaches 14.5 outward and the ink 8, leaving a plain border of
                // 6.5; the fill then covers the inner halves.
                canvas.drawPath(outline,
                    Paint::stroke(plain, 2 * (rim + 0.13 * w * m), StrokeCap::round, StrokeJoin::round));
                canvas.drawPath(outline, Paint::stroke(colour, 2 * rim, StrokeCap::round, StrokeJoin::round));
            }
            canvas.drawPath(outline, Paint::fill(colour));
        }

        if (spec.highlights >= 1) {
            const CanvasSave clipped(canvas);
            if (!grid.isOn())
                canvas.clipPath(outline);
            // Glints shrink a little faster than the lid closes and reach zero radius when it is
            // shut, where the test inside the lambda skips them.
            const double shrink = std::pow(1 - f, 1.2);
            const QPointF o = scene.offset;
            const double base = r * config.pupilScale * s * shrink;
            const Argb light = static_cast<Argb>(config.highlightColor);
            const auto glint = [&](QPointF at, double radius, double alpha) {
                if (!(radius > 0))
                    return;
                if (grid.isOn())
                    scratch.marks.blockyCircle(canvas, at, Paint::fill(light), radius, grid);
                else
                    scratch.marks.softGlint(canvas, at, light, 1.3 * radius, alpha);
            };
            // Both glints follow the gaze, but the scene's offset moves this one along with it and
            // the second one against it.
            glint(p + QPointF(-0.3 * w + 0.5 * w * o.x() + 0.3 * w * g.x(), -0.34 * v + 0.5 * v * o.y() + 0.3 * v * g.y()),
                0.42 * base * spec.highlightSize, 0.98);
            if (spec.highlights >= 2)
                glint(p
                        + QPointF(0.34 * w - 0.3 * w * o.x() + 0.3 * w * g.x(),
                            0.3 * v - 0.3 * v * o.y() + 0.3 * v * g.y()),
                    0.28 * base * spec.highlightSize, 0.55);
        }

        if (spec.outlineWidth > 0)
            canvas.drawPath(outline,
                Paint::stroke(static_cast<Argb>(config.rimColor), r * spec.outlineWidth, StrokeCap::butt,
                    StrokeJoin::round));

        // A bead flattened shut is a crease.
        const double shut = smoothstepBetween(0.45, 0.95, f) * (1 - m);
        // The crease starts at f = 0.45, is full at 0.95 and fades out under a motif. Its strength
        // multiplies the ink's own alpha: half shut strength on an alpha of 128 gives about a
        // quarter.
        if (shut > 0.001)
            canvas.drawPath(outline,
                Paint::stroke(withOpacity(call.crease.ink, shut * alphaOf(call.crease.ink) / 255.0),
                    call.crease.widthOver(r * spec.outlineWidth), StrokeCap::round, StrokeJoin::round));
    }
    // The brow hangs from the eye's centre c, not the moved centre p, so it neither follows the
    // gaze nor sinks with the lid, though it does receive the bead's present half-sizes.
    if (call.withBrow)
        drawStyledBrow(canvas, c, config, spec, pose, call.left, w, v);
}

// Paired channels are taken for this eye's side only; tilt, squash, motifs, pupil and gaze are
// shared by both eyes. The channels the bead drawing reads straight from the pose are all in this
// set.
ChannelSet BeadEyePart::channels() const
{
    ChannelSet set;
    for (const Channel c : { m_left ? Channel::eyeCloseLeft : Channel::eyeCloseRight,
             m_left ? Channel::eyeWidthLeft : Channel::eyeWidthRight,
             m_left ? Channel::eyeHeightLeft : Channel::eyeHeightRight,
             m_left ? Channel::eyeCaretLeft : Channel::eyeCaretRight, Channel::eyeTilt, Channel::eyeSquash,
             Channel::eyeMotif, Channel::irisMotif, Channel::pupilScale, Channel::gazeX, Channel::gazeY,
             Channel::gazeWeight, Channel::gazeCross })
        set.set(indexOf(c));
    return set;
}

void BeadEyePart::paint(const PartContext& context) const
{
    const QPointF gaze = simpleEyeGaze(context, m_left);
    if (const std::optional<FlatEyeLook> flat = customFlatEye(context.spec)) {
        drawFlatEye(context, m_left, *flat, gaze, m_flat);
        return;
    }
    // The spacing is measured between both eye centres whichever eye is drawn, so the two beads
    // get the same limit: centres 100 apart allow each 45.
    const BeadCall call {
        .centre = context.frame.eyeCentre(m_left),
        .radius = context.frame.eyeRadius,
        .close = PoseFigures(context.pose).eyeClose(sideOf(m_left)),
        .gaze = gaze,
        .left = m_left,
        .crease = face_ink::creaseOf(context.config, context.spec, context.frame, context.canvas),
        .apart = apartShare * QLineF(context.frame.eyeCentre(true), context.frame.eyeCentre(false)).length(),
    };
    if (!std::isfinite(call.radius) || !(call.radius > 0) || !std::isfinite(gaze.x()) || !std::isfinite(gaze.y()))
        return;
    drawBead(context.canvas, call, context.config, context.spec, context.pose, context.scene, m_scratch);
}

}
