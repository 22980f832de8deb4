/*
 * Draws one flat eye: a filled outline bent by the lids, a pupil clipped to it, and a line round
 * it. `drawFlatEye` gathers pose and gaze into a state, and `flatEyePoints` turns that into
 * outline and pupil points, both sent through `flatTurn` about a point shared by the two eyes so
 * that they turn like one face. A motif replaces the outline by a morphing shape and shrinks the
 * pupil away. The line comes last, over the fill, in the eye's final colour. Shapes are given in
 * units of an eye `flatHalfHeight` tall from its middle and scaled on use.
 */
#include "pet/rig/flat_eye.h"

#include "pet/core/pose.h"
#include "pet/rig/argb_mix.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/eye_motif.h"
#include "pet/rig/pose_figures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/iris_outline.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

// Indexed by the value of `FlatPupil`, so the rows must keep the order of that enum. `inward`
// moves the pupil towards the other eye and `down` below the eye's centre.
constexpr std::array<FlatPupilForm, flatPupilCount> pupilForms { {
    { .halfWidth = 10.5, .halfHeight = 13.4, .inward = 40, .down = 7 }, // dot
    { .halfWidth = 37, .halfHeight = 37, .inward = 25, .down = 6 }, // circle
    { .halfWidth = 14.2, .halfHeight = 53.3, .inward = 25, .down = 2 }, // cat
    { .halfWidth = 34.5, .halfHeight = 72, .inward = 12, .down = 6 }, // acorn
} };

// The acorn is this much narrower per half-height below its middle, and sits lower.
constexpr double acornTaper = 0.08;
constexpr double acornDrop = 11.0;

// The line round an eye as pale as its face, as a share of a crease's width.
constexpr double ringShare = 0.6;

// The pupil rises with the upper lid band, sinks as the lids close.
constexpr double pupilRise = 52.0;
constexpr double pupilSink = 8.0;

// The mean of the outline's points, stored as x, y pairs; not the centre of its area.
QPointF centroidOf(const FlatPoints& points)
{
    double x = 0;
    double y = 0;
    for (std::size_t i = 0; i < points.size(); i += 2) {
        x += points[i];
        y += points[i + 1];
    }
    const double n = static_cast<double>(points.size() / 2);
    return { x / n, y / n };
}

// Outline and pupil differ in how far they shift with the turn and how much the spread
// about the pivot adds to it.
struct TurnFactors {
    // k1 and k2 are the shift in units for a full turn across and down; j1 and j2 scale the spread
    // in the same directions.
    double k1, k2, j1, j2;
};
constexpr TurnFactors outlineFactors { 100, 100, 0.05, 0.05 };
constexpr TurnFactors pupilFactors { 90, 80, 0.045, 0.04 };

Side sideOf(bool left)
{
    return left ? Side::left : Side::right;
}

}

FlatPupilForm flatPupilForm(FlatPupil pupil)
{
    const auto index = static_cast<std::size_t>(pupil);
    // A value beyond the table falls back to the circle.
    return index < pupilForms.size() ? pupilForms[index] : pupilForms[1];
}

FlatPoints flatPupilPoints(FlatPupil pupil)
{
    const FlatPupilForm form = flatPupilForm(pupil);
    FlatPoints points = flatEllipse(form.halfWidth, form.halfHeight);
    if (pupil == FlatPupil::acorn) {
        for (std::size_t i = 0; i < points.size(); i += 2) {
            // The taper reads y before the drop changes it. At the bottom, y = 72 gives a width
            // factor of 0.92, at the top 1.08.
            points[i] *= 1 - acornTaper * points[i + 1] / form.halfHeight;
            points[i + 1] += acornDrop;
        }
    }
    return points;
}

// Rotates the points in depth about an axis through the pivot that lies in the canvas at right
// angles to the turn, by 0.9 radians per unit of turn, then projects them with perspective. The
// side turned towards recedes and gets smaller. A pupil also slides along the gaze. `unit` must be
// above 0, since the focal length is a multiple of it.
FlatPoints flatTurn(const FlatPoints& points, bool pupil, const FlatTurn& turn)
{
    const double l = std::max(1.0, std::hypot(turn.a, turn.b));
    const double tx = turn.a / l * turn.strength;
    const double ty = turn.b / l * turn.strength;
    const double lambda = std::hypot(tx, ty);
    const bool sliding = pupil && (turn.direction.x() != 0 || turn.direction.y() != 0);
    // Without a turn there is no axis to divide out, but a pupil may still have to slide; the axis
    // and angle are then 0 and the rotation changes nothing.
    if (!(lambda > 0) && !sliding)
        return points;
    const double ax = lambda > 0 ? -ty / lambda : 0.0;
    const double ay = lambda > 0 ? tx / lambda : 0.0;
    const double theta = 0.9 * lambda;
    const double cosT = std::cos(theta);
    const double sinT = std::sin(theta);
    const double u = turn.unit;
    const double c = turn.pivot.x();
    const double d = turn.pivot.y();
    const QPointF g = centroidOf(points);
    const TurnFactors f = pupil ? pupilFactors : outlineFactors;
    // With `a` = 0.3 and full strength, the outline shifts 30 units and a pupil 27, before the
    // second term pushes each shape away from the pivot.
    const double shiftX = tx * f.k1 * u + (g.x() - c) * f.j1 * std::abs(tx);
    const double shiftY = ty * f.k2 * u + (g.y() - (d + 4 * u)) * f.j2 * std::abs(ty);
    const double slideX = pupil ? 30 * turn.direction.x() * u : 0.0;
    const double slideY = pupil ? 38 * turn.direction.y() * u : 0.0;
    const double focal = 400 * u;
    FlatPoints out {};
    for (std::size_t i = 0; i < points.size(); i += 2) {
        const double px = points[i] - c + slideX;
        const double py = points[i + 1] - d + slideY;
        const double k = ax * px + ay * py;
        const double z = (ax * py - ay * px) * sinT;
        // The limit on the divisor keeps a point that comes close to the viewer from growing more
        // than fivefold or flipping over.
        const double j = focal / std::max(0.2 * focal, focal - z);
        out[i] = c + (px * cosT + ax * k * (1 - cosT) + shiftX) * j;
        out[i + 1] = d + (py * cosT + ay * k * (1 - cosT) + shiftY) * j;
    }
    return out;
}

FlatEyePoints flatEyePoints(const FlatEyeState& state, bool left, FlatPupil pupil, QPointF centre, QPointF middle,
    double pupilFactor, double size)
{
    const double side = left ? 1.0 : -1.0;
    const double u = size / flatHalfHeight;
    const BentLids lids = bentLids(state, -0.34 * side, centre.x(), centre.y(), side, u, u);
    const double t = lids.closing;
    const FlatPupilForm form = flatPupilForm(pupil);
    const double scale = u * pupilFactor * state.pupilScale;
    // `side` mirrors the inward shift and the slant for the right eye. As the lids close, the rise
    // fades out and the pupil sinks and flattens: a dot ends 7 + 8 = 15 units below the centre, at
    // 0.9 of its width and 0.8 of its height.
    const FlatPoints placed = flatPlace(flatPupilPoints(pupil), centre.x() + side * form.inward * u,
        centre.y() + u * (form.down - pupilRise * lids.upperBand * lids.verticalScale * (1 - t) + pupilSink * t),
        0.09 * side, scale * (1 - 0.1 * t), scale * (1 - 0.2 * t));

    const double n = std::max(1.0, std::hypot(state.turnX, state.turnY));
    // A crossing gaze differs between the eyes, while the turn belongs to the whole face: at
    // `turnAmount` 1 the strength is 0 and only the pupils slide. The slide's direction is held to
    // length 1, so a gaze of (2, 0) slides no further than (1, 0).
    const FlatTurn turn {
        .a = 0.3 * state.turnX,
        .b = 0.3 * state.turnY,
        .pivot = QPointF(middle.x(), middle.y() + 6.75 * u),
        .unit = u,
        .strength = 1 - clampTo(state.turnAmount, 0.0, 1.0),
        .direction = QPointF(state.turnX / n, state.turnY / n),
    };
    return { .outline = flatTurn(lids.points, false, turn), .pupil = flatTurn(placed, true, turn), .closing = t };
}

QPointF simpleEyeGaze(const PartContext& context, bool left)
{
    const Pose& pose = context.pose;
    QPointF poseGaze(pose[Channel::gazeX], pose[Channel::gazeY]);
    // Mirrored before the blend, so the eye's own gaze keeps its sign. When crossing, a pose x of
    // -0.5 gives the left eye 0.5 and the right eye -0.5, both towards the middle.
    if (left && pose[Channel::gazeCross] != 0)
        poseGaze.setX(-poseGaze.x());
    return blendGaze(left ? context.gazeLeft : context.gazeRight, poseGaze, pose[Channel::gazeWeight]);
}

void drawFlatEye(const PartContext& context, bool left, const FlatEyeLook& look, QPointF gaze, FlatEyeScratch& scratch)
{
    const FaceFrame& frame = context.frame;
    const double r = frame.eyeRadius;
    const double size = r * look.sizeFactor;
    if (!std::isfinite(size) || !(size > 0) || !std::isfinite(gaze.x()) || !std::isfinite(gaze.y()))
        return;
    const Pose& pose = context.pose;
    const PoseFigures figures(pose);
    const Side side = sideOf(left);
    const QPointF centre = frame.eyeCentre(left);
    const QPointF middle = (frame.eyeCentre(true) + frame.eyeCentre(false)) / 2;
    const FlatEyeState state {
        .close = figures.eyeClose(side),
        .hood = pose[Channel::eyeHood],
        .tilt = pose[Channel::eyeTilt],
        .squash = pose[Channel::eyeSquash],
        .widthScale = figures.eyeWidth(side),
        .heightScale = figures.eyeHeight(side),
        .caret = figures.eyeCaret(side),
        .pupilScale = pose[Channel::pupilScale],
        .turnX = gaze.x(),
        .turnY = gaze.y(),
        .turnAmount = pose[Channel::gazeCross] != 0 ? pose[Channel::gazeWeight] : 0.0,
    };
    // A `pupilScale` setting of 0.26 gives the pupil its table size, 0.13 half of it.
    const FlatEyePoints points
        = flatEyePoints(state, left, look.pupil, centre, middle, context.config.pupilScale / 0.26, size);

    const EyeMotifLook motif = eyeMotifLook(pose);
    const double m = motif.amount;
    Argb eyeColour = look.eyeColour;
    if (m <= 0.01) {
        flatPathInto(scratch.eye, points.outline);
    } else {
        const double open = flatHalfHeight / flatHalfWidth;
        // The aspect slides from the open eye's proportions at m = 0 to 1 at m = 1, so the motif
        // starts about as tall as the eye and ends undistorted. The lids give only its centre
        // here.
        IrisOutline::pathInto(scratch.eye, centroidOf(points.outline),
            { .from = IrisShape::circle, .to = motif.shape, .amount = m },
            { .radius = 54 * size / flatHalfHeight * figures.eyeWidth(side), .aspect = open - (open - 1) * m });
        if (const std::optional<Argb> ink = motifInk(motif.shape))
            eyeColour = mixArgb(eyeColour, *ink, m);
    }
    Canvas& canvas = context.canvas;
    canvas.drawPath(scratch.eye, Paint::fill(eyeColour));
    if (m < 0.99) {
        // The save ends before the line is drawn: the clip would cut off the line's outer half,
        // and the pupil's scaling would alter the crease width, which is taken from the canvas
        // transform.
        const CanvasSave saved(canvas);
        canvas.clipPath(scratch.eye);
        flatPathInto(scratch.pupil, points.pupil);
        if (m > 0.01) {
            const QPointF g = centroidOf(points.pupil);
            // Shrinks the pupil about its own middle, so it vanishes in place instead of drifting
            // towards the canvas origin.
            canvas.translate(g);
            canvas.scale(1 - m);
            canvas.translate(-g);
        }
        canvas.drawPath(scratch.pupil, Paint::fill(look.pupilColour));
    }
    drawFlatEyeLine(canvas, scratch.eye, face_ink::creaseOf(context.config, context.spec, frame, canvas),
        eyeColour,
        face_ink::faceOf(context.config), m > 0.01 ? 0.0 : points.closing);
}

void drawFlatEyeLine(Canvas& canvas, const QPainterPath& eye, const face_ink::Crease& crease, Argb eyeColour,
    Argb face, double closing)
{
    // An eye as pale as its face gets a thin line round it; a shut one becomes its crease.
    const double ring = face_ink::contrastRatio(eyeColour, face) < face_ink::markContrast ? ringShare : 0.0;
    const double shut = smoothstepBetween(0.35, 0.9, closing);
    const double strength = std::max(ring > 0 ? 1.0 : 0.0, shut);
    if (!(strength > 0.001))
        return;
    const double width = crease.minWidth * (ring + (1 - ring) * shut);
    canvas.drawPath(eye, Paint::stroke(withOpacity(crease.ink, strength * alphaOf(crease.ink) / 255.0), width,
                             StrokeCap::round, StrokeJoin::round));
}

// Lists the pose channels painting reads, of the paired ones only this eye's; keep it in step with
// `drawFlatEye` and `simpleEyeGaze`. Body and feature offsets arrive through the frame instead.
ChannelSet FlatEyePart::channels() const
{
    ChannelSet set;
    for (const Channel c : { m_left ? Channel::eyeCloseLeft : Channel::eyeCloseRight,
             m_left ? Channel::eyeWidthLeft : Channel::eyeWidthRight,
             m_left ? Channel::eyeHeightLeft : Channel::eyeHeightRight,
             m_left ? Channel::eyeCaretLeft : Channel::eyeCaretRight, Channel::eyeTilt, Channel::eyeHood,
             Channel::eyeSquash, Channel::eyeMotif, Channel::irisMotif, Channel::pupilScale, Channel::gazeX,
             Channel::gazeY, Channel::gazeWeight, Channel::gazeCross })
        set.set(indexOf(c));
    return set;
}

void FlatEyePart::paint(const PartContext& context) const
{
    const FlatEyeLook look {
        .pupil = context.spec.flatPupil,
        .eyeColour = context.config.sclera(),
        .pupilColour = context.config.pupil(),
        .sizeFactor = 1.0,
    };
    // The scratch paths are rewritten although painting is const, so one part must not paint on
    // two threads at once.
    drawFlatEye(context, m_left, look, simpleEyeGaze(context, m_left), m_scratch);
}

}
