/*
 * Draws one eye from a stack of closed curve outlines, filled and stroked in layer order. A pose
 * with a raised caret wraps the plain drawing in a squint; otherwise it runs directly. The plain
 * drawing first has evaluateKeyedEye blend the outlines into m_morph, then turns each into a pixel
 * path and paints it, cutting marked layers to the latest clip outline. The morph and both paths
 * are scratch members rewritten during a const paint, so one part must not paint on two threads at
 * once.
 */
#include "pet/rig/keyed_eye.h"

#include "pet/core/pose.h"
#include "pet/rig/argb_mix.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/flat_eye.h"
#include "pet/rig/layered_eye.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QTransform>

#include <cmath>

namespace pemmo {

namespace {

// An alpha of 1 or more leaves the configured colour as it is, and one below 0 counts as 0. Role
// none gives 0, though paintEye tests for it before asking.
Argb colourOf(PaintRole role, const EyeConfig& config, double alpha)
{
    Argb colour = 0;
    switch (role) {
    case PaintRole::none:
        return 0;
    case PaintRole::sclera:
        colour = config.sclera();
        break;
    case PaintRole::iris:
        colour = config.iris();
        break;
    case PaintRole::pupil:
        colour = config.pupil();
        break;
    case PaintRole::lid:
        colour = static_cast<Argb>(config.lidColor);
        break;
    case PaintRole::highlight:
        colour = static_cast<Argb>(config.highlightColor);
        break;
    case PaintRole::rim:
        colour = static_cast<Argb>(config.rimColor);
        break;
    // A face colour of 0 means unset, so the background colour stands in.
    case PaintRole::face:
        colour = config.faceColor == 0 ? config.background() : static_cast<Argb>(config.faceColor);
        break;
    }
    return alpha < 1 ? fadedBy(colour, clampTo(alpha, 0.0, 1.0)) : colour;
}

// The factor is relative to the outline as drawn: an irisScale setting of 0.5 with the channel at
// 1 gives 1.0, and 0.6 gives 1.2.
double sizeOf(Sizing sizing, const EyeConfig& config, const Pose& pose)
{
    switch (sizing) {
    case Sizing::none:
        return 1.0;
    case Sizing::iris:
        return config.irisScale / 0.5 * pose[Channel::irisScale];
    case Sizing::pupil:
        return config.pupilScale / 0.26 * pose[Channel::pupilScale];
    }
    return 1.0;
}

// The contour about its nodes' mean, scaled by t, mirrored by s and moved by d, then
// placed by `place` (eye units to pixels).
void contourPathInto(QPainterPath& out, const KeyContour& c, double t, double s, QPointF d, const QTransform& place)
{
    // Each node takes six numbers: its point, the handle leaving it (2, 3) and the handle arriving
    // at it (4, 5). Only the points enter the mean, so the handles don't shift the centre of
    // scaling.
    double mx = 0;
    double my = 0;
    for (int k = 0; k < keyNodeCount; ++k) {
        mx += c[6 * k];
        my += c[6 * k + 1];
    }
    mx /= keyNodeCount;
    my /= keyNodeCount;
    // The shift is added after the mirroring, so a gaze to one side moves both eyes the same way
    // instead of in opposite ways.
    const auto at = [&](int index) {
        return place.map(QPointF((mx + (c[index] - mx) * t) * s + d.x(), my + (c[index + 1] - my) * t + d.y()));
    };
    out.clear();
    out.moveTo(at(0));
    for (int k = 0; k < keyNodeCount; ++k) {
        // The wrap to node 0 makes the last curve end where the path began.
        const int next = (k + 1) % keyNodeCount;
        out.cubicTo(at(6 * k + 2), at(6 * next + 4), at(6 * next));
    }
    out.closeSubpath();
}

}

void KeyedEyePart::paint(const PartContext& context) const
{
    // A non-finite caret counts as 0 and takes the plain path.
    const double k = finiteOr(PoseFigures(context.pose).eyeCaret(m_left ? Side::left : Side::right), 0.0);
    if (!(k > 0.01)) {
        paintEye(context);
        return;
    }
    const face_ink::Crease crease = face_ink::creaseOf(context.config, context.spec, context.frame, context.canvas);
    layered_eye::squint(context.canvas, context.frame.eyeCentre(m_left), crease, m_left, context.frame.eyeRadius, k,
        [&] { paintEye(context); });
}

void KeyedEyePart::paintEye(const PartContext& context) const
{
    const double r = context.frame.eyeRadius;
    const Pose& pose = context.pose;
    const PoseFigures figures(pose);
    const Side side = m_left ? Side::left : Side::right;
    const EyeStyleSpec& style = context.spec;
    const double sx = r * figures.eyeWidth(side);
    const double sy = r * style.eyeAspect * pose[Channel::eyeSquash] * figures.eyeHeight(side);
    const QPointF gaze = simpleEyeGaze(context, m_left) * context.config.pupilTravel;
    // Writing the tests as !(x > 0) turns away zero and negative sizes, so the square root and the
    // transform below get usable scales.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0) || !std::isfinite(gaze.x())
        || !std::isfinite(gaze.y()))
        return;

    evaluateKeyedEye(m_spec, pose, m_left, m_morph);

    // The placement is baked into the points: drawing tiny eye-unit paths under a large
    // canvas scale is several times slower.
    QTransform place;
    const QPointF centre = context.frame.eyeCentre(m_left);
    // Qt applies the latest call to a point first: scale, then turn, then move. Scaling innermost
    // lets a squashed eye tilt as a whole without being skewed.
    place.translate(centre.x(), centre.y());
    const double tilt = 0.35 * pose[Channel::eyeTilt];
    // The two eyes turn by opposite angles: with eyeAngle 0.1 and eyeTilt 1, the left gets 0.25
    // and the right -0.25.
    const double angle = m_left ? -style.eyeAngle + tilt : style.eyeAngle - tilt;
    if (angle != 0 && std::isfinite(angle))
        place.rotateRadians(angle);
    place.scale(sx, sy);
    // Strokes are given in eye units; a squashed eye takes the mean of its two scales.
    const double strokeScale = std::sqrt(sx * sy);

    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);

    // Contours are stored as the right eye has them; the left flips their x.
    const double mirror = m_left ? -1.0 : 1.0;
    bool haveClip = false;
    // A run of clipped layers shares one clip: each clip is an offscreen pass.
    int clipDepth = -1;
    for (std::size_t i = 0; i < m_spec.layers.size(); ++i) {
        const KeyLayer& layer = m_spec.layers[i];
        // A clip layer is never clipped itself, and a layer marked clipped that comes before any
        // clip layer is drawn whole.
        const bool clipped = layer.clipped && haveClip && !layer.isClip;
        // For layers clip, clipped, clipped, plain, the clip is set at the second, kept for the
        // third and dropped here before the fourth. A new clip layer ends the run too, so later
        // layers get its outline.
        if (!clipped && clipDepth >= 0) {
            canvas.restoreToCount(clipDepth);
            clipDepth = -1;
        }
        QPainterPath& path = layer.isClip ? m_clip : m_path;
        const double t = sizeOf(layer.sizing, context.config, pose);
        contourPathInto(path, m_morph.contours[i], std::isfinite(t) ? t : 1.0, mirror,
            layer.followsGaze ? gaze : QPointF(), place);
        haveClip = haveClip || layer.isClip;
        if (clipped && clipDepth < 0) {
            clipDepth = canvas.saveCount();
            canvas.save();
            canvas.clipPath(m_clip);
        }
        if (layer.fill != PaintRole::none)
            canvas.drawPath(path, Paint::fill(colourOf(layer.fill, context.config, layer.alpha)));
        if (layer.stroke != PaintRole::none && layer.strokeWidth > 0)
            canvas.drawPath(path,
                Paint::stroke(colourOf(layer.stroke, context.config, layer.alpha), layer.strokeWidth * strokeScale, StrokeCap::butt,
                    StrokeJoin::round));
    }
    // A run that reaches the last layer is still open here; left on, it would cut away the outer
    // half of the crease stroke below.
    if (clipDepth >= 0)
        canvas.restoreToCount(clipDepth);
    // The white closed onto its lower lid is the shut eye's crease, as heavy as creases are.
    const double shut = smoothstepBetween(0.35, 0.9, figures.eyeClose(side));
    if (shut > 0.001 && haveClip) {
        const face_ink::Crease crease = face_ink::creaseOf(context.config, style, context.frame, canvas);
        // The crease's own alpha is multiplied in, so a translucent ink stays translucent when the
        // eye is fully shut.
        const Argb ink = withOpacity(crease.ink, shut * alphaOf(crease.ink) / 255.0);
        canvas.drawPath(m_clip, Paint::stroke(ink, crease.minWidth, StrokeCap::round, StrokeJoin::round));
    }
}

}
