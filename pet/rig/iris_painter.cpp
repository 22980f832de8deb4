/*
 * Paints the inside of an eye in layers: iris, ring, pupil, heart, highlights and overlay, each
 * covering what came before. place turns the frame, settings, style and pose into one centre and
 * two radii, and paint hands these to the steps that follow. Gradients are made for a unit disc
 * and stretched to size, and scattered marks take their places from hashes of their index, so they
 * do not flicker between frames. The steps share the member scratch paths, so a path has to be
 * refilled before it is drawn and one painter cannot serve two paints at once.
 */
#include "pet/rig/iris_painter.h"

#include "pet/core/pose.h"
#include "pet/rig/argb_mix.h"
#include "pet/rig/mouth_painter.h"
#include "pet/rig/pose_figures.h"
#include "pet/rig/unit_hash.h"
#include "pet/settings/eye_config.h"
#include "pet/style/iris_outline.h"
#include "toolkit/canvas.h"
#include "toolkit/hsl_color.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;

constexpr Argb black = 0xFF000000;
constexpr Argb white = 0xFFFFFFFF;
// The deep violet a galaxy iris darkens toward at its edge.
constexpr Argb galaxyNight = 0xFF0A0620;
// A heart pupil is this pink when it reads on the iris, else the pupil colour.
constexpr Argb heartPink = 0xFFE8496A;
constexpr int maxHighlights = 4;
// Scanline chords stop after this many, whatever size an iris is handed in with.
constexpr int maxScanlines = 2048;

// The rainbow iris turns the iris hue through these, lightening and darkening as it goes.
constexpr std::array<double, 7> rainbowTurns { 0, 42, 96, 184, 286, 334, 0 };
constexpr std::array<double, 7> rainbowLightness { 1.15, 0.9, 1.2, 0.8, 1.1, 0.85, 1.15 };

Argb lightOf(Argb iris)
{
    return mixArgb(iris, white, 0.45);
}

Argb highlightOf(const EyeConfig& config)
{
    return static_cast<Argb>(config.highlightColor);
}

QPointF polar(double angle)
{
    return { std::cos(angle), std::sin(angle) };
}

// The middle stop of the gradient each shaded fill lays under its marks.
double irisGradientMiddle(IrisFill fill)
{
    // There is no default label, so a compiler can point out a new fill that has no middle stop
    // yet; the return after the switch covers values outside the enum.
    switch (fill) {
    case IrisFill::radial:
        return 0.6;
    case IrisFill::rings:
    case IrisFill::sunburst:
        return 0.55;
    case IrisFill::galaxy:
        return 0.45;
    case IrisFill::streaks:
    case IrisFill::glass:
    case IrisFill::swirl:
    case IrisFill::flat:
    case IrisFill::hatch:
    case IrisFill::flecks:
    case IrisFill::scanlines:
    case IrisFill::rainbow:
    case IrisFill::chrome:
        return 0.5;
    }
    return 0.5;
}

// The unit disc's bounds, and the farthest any point of the swirl moves in a second, in
// iris radii: a stroke's end about 0.9 radii out, turning at 0.27 radians a second; the
// sparkles move less.
const QRectF unitDisc(-1, -1, 2, 2);
constexpr double swirlRadiiPerS = 0.25;

// The swirl iris of radius `a` about `c` at `time` seconds, unclipped: its strokes in the
// palette's colours and widths, the inner ones turning faster, so the swirl winds up over
// time, and two sparkles in the highlight colour, a ring of dashes turning about a bright dot.
void paintSwirlStrokes(Canvas& canvas, QPointF c, double a, double time, const SwirlPalette& palette, Argb highlight,
    QPainterPath& scratch)
{
    Paint stroke = Paint::stroke(0, 0, StrokeCap::round);
    for (int i = 0; i < SwirlPalette::strokeCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The square root spreads the strokes evenly over the area instead of crowding the middle.
        // A hash of 0 gives 0.14a, so no stroke is centred on the very middle, and a hash of 1
        // gives a.
        const double rho = a * std::sqrt(0.02 + 0.98 * unitHash(31 * i));
        // The turning rate falls with distance: about 0.46 radians a second at 0.14a, 0.2 at the
        // rim.
        const double theta = 2 * pi * unitHash(37 * i) + time * (0.5 - 0.3 * rho / a);
        const QPointF q = c + polar(theta) * rho;
        // Half of the stroke, 0.22 radians off the tangent. It is added on both sides of q, hence
        // the division by 2: the whole stroke is between 0.1a and 0.32a long for hashes from 0 to
        // 1.
        const QPointF half = polar(theta + pi / 2 + 0.22) * (a * (0.1 + 0.22 * unitHash(41 * i)) / 2);
        stroke.color = palette.colours[k];
        stroke.strokeWidth = a * palette.widths[k];
        canvas.drawLine(q - half, q + half, stroke);
    }
    const Argb spark = withOpacity(highlight, 0.95);
    for (int j = 0; j < 2; ++j) {
        const QPointF s = c + polar(2 * pi * unitHash(97 * j) + 0.1 * time) * (a * (0.36 + 0.42 * unitHash(101 * j)));
        const double size = a * (0.16 + 0.1 * unitHash(103 * j));
        scratch.clear();
        // The nine dashes go into one path because neighbours cross: each is 0.68 of the size
        // long, but they sit only about 0.5 apart. Stroked one by one, their 0.95 opacity would
        // add up at the crossings.
        for (int k = 0; k < 9; ++k) {
            const double psi = 2 * pi * k / 9 + 0.5 * time;
            const QPointF mid = s + polar(psi) * (0.72 * size);
            const QPointF half = polar(psi + pi / 2) * (0.34 * size);
            scratch.moveTo(mid - half);
            scratch.lineTo(mid + half);
        }
        canvas.drawPath(scratch, Paint::stroke(spark, 0.05 * a, StrokeCap::round));
        canvas.drawCircle(s, 0.3 * size, Paint::fill(withOpacity(highlight, 0.98)));
    }
}

bool finite(const IrisGroupFrame& f)
{
    // A single NaN or infinity among these makes paint draw nothing, before it can spread into the
    // placement and the paths.
    for (const double x : { f.eyeCentre.x(), f.eyeCentre.y(), f.eyeRadius, f.halfWidth, f.halfHeight, f.gaze.x(),
             f.gaze.y(), f.cell, f.foldShrink, f.pupilDrop, f.time, f.sceneOffset.x(), f.sceneOffset.y() }) {
        if (!std::isfinite(x))
            return false;
    }
    return true;
}

}

double IrisPainter::heartPupil(const EyeStyleSpec& spec, const Pose& pose)
{
    // A heart figure grows as a pupil on the iris rather than reshaping it. An iris that is a
    // heart already gets none, as the figure would repeat its own outline.
    if (PoseFigures(pose).irisFigure() != IrisShape::heart || spec.irisShape == IrisShape::heart)
        return 0.0;
    return clampTo(finiteOr(pose[Channel::irisMotif], 0.0), 0.0, 1.0);
}

IrisPlacement IrisPainter::place(const IrisGroupFrame& frame, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose)
{
    const double r = frame.eyeRadius;
    // The gaze is a share of this travel: with an eye radius of 40 and a pupilTravel of 0.3, a
    // gaze x of 0.5 moves the iris 6 to the side. Vertical travel also follows the eye's aspect,
    // while pupilDrop is added as it is. Both radii start from the eye radius, so irisScale does
    // not change the pupil.
    const double travel = r * config.pupilTravel;
    return {
        .centre = QPointF(frame.eyeCentre.x() + frame.gaze.x() * travel,
            frame.eyeCentre.y() + frame.gaze.y() * travel * spec.eyeAspect + frame.pupilDrop),
        .irisRadius = r * config.irisScale * spec.irisSize * pose[Channel::irisScale] * frame.foldShrink,
        .pupilRadius = r * config.pupilScale * pose[Channel::pupilScale] * frame.foldShrink,
        .heart = heartPupil(spec, pose),
    };
}

void IrisPainter::paint(Canvas& canvas, const IrisGroupFrame& frame, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose)
{
    if (!finite(frame))
        return;
    const IrisPlacement at = place(frame, config, spec, pose);
    // The radii carry factors from the settings, style and pose that finite() does not see, so
    // they need a check of their own.
    if (!std::isfinite(at.irisRadius) || !std::isfinite(at.pupilRadius))
        return;
    const double l = at.irisRadius;
    const PixelGrid grid { frame.eyeCentre, frame.cell };

    paintIris(canvas, at.centre, config, spec, pose, frame.time, l, grid, frame.momentS);

    const double ring = spec.irisRing;
    // The stroke is centred half its width inside the rim, so the ring ends exactly at the iris
    // edge: l = 20 and ring = 0.2 give a line of width 4 at radius 18, covering 16 to 20.
    if (ring > 0 && l > 0) {
        canvas.drawCircle(at.centre, l * (1.0 - 0.5 * ring),
            Paint::stroke(withOpacity(mixArgb(config.iris(), black, 0.72), 0.85), l * ring));
    }

    // The pupil gives way as the heart grows: at 0.25 it keeps three quarters of its radius, and
    // at 1 paintPupil gets a radius of 0 and returns.
    paintPupil(canvas, at.centre, config, spec, at.pupilRadius * (1.0 - at.heart), l, grid);

    if (at.heart > 0) {
        // The eye radius sets a floor, so the heart stays legible on a small iris: with an eye
        // radius of 40 and l = 20 it takes 16.8 rather than 13.2, before the growth factor.
        EyeMarks::heartPathInto(m_shape, at.centre, std::max(0.66 * l, 0.42 * frame.eyeRadius) * at.heart);
        const Argb ink = MouthPainter::readableOn(heartPink, config.iris()) ? heartPink : config.pupil();
        canvas.drawPath(m_shape, Paint::fill(ink));
    }

    // Takes the full pupil radius, not the one shrunk by the heart, so the glints keep their size
    // while the heart takes over.
    paintHighlights(canvas, frame.eyeCentre, at.centre, config, spec, frame.sceneOffset, frame.halfWidth,
        frame.halfHeight, at.pupilRadius, l, grid);

    m_overlay.paint(canvas, spec.overlay,
        { .eyeCentre = frame.eyeCentre,
            .irisCentre = at.centre,
            .halfWidth = frame.halfWidth,
            .halfHeight = frame.halfHeight,
            .irisRadius = l,
            .time = frame.time,
            .momentS = frame.momentS },
        highlightOf(config));
}

void IrisPainter::paintIris(Canvas& canvas, QPointF centre, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, double time, double radius, const PixelGrid& grid, double momentS)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // radii.
    if (!(radius > 0) || !std::isfinite(radius))
        return;
    const double heart = heartPupil(spec, pose);
    const IrisShape figure = PoseFigures(pose).irisFigure();
    const double motif = finiteOr(pose[Channel::irisMotif], 0.0);
    // A growing heart is left out here because it has its own morph below, toward a circle instead
    // of toward the figure.
    const bool morphing = motif > 0 && figure != spec.irisShape && heart == 0;

    // Holds the canvas state until the function returns, so the clip still applies in fillIris. A
    // plain circle gets no clip, which lets sunburst rays reach a little past the rim.
    std::optional<CanvasSave> outlineClip;
    if (morphing || spec.irisShape != IrisShape::circle) {
        // As a heart pupil grows the iris rounds off, so the heart reads against a circle.
        const IrisMorph morph = heart > 0
            ? IrisMorph { .from = spec.irisShape, .to = IrisShape::circle, .amount = heart }
            : IrisMorph { .from = spec.irisShape, .to = figure, .amount = morphing ? motif : 0.0 };
        IrisOutline::pathInto(m_outline, centre, morph, IrisSize { .radius = radius, .aspect = spec.eyeAspect });
        outlineClip.emplace(canvas);
        canvas.clipPath(m_outline);
    }
    fillIris(canvas, centre, config, spec.irisFill, time, momentS, radius, grid);
}

const Gradient& IrisPainter::shade(Shade which, IrisFill fill, Argb iris)
{
    // Centre and radius are not part of the key because the gradient is made for the unit disc, so
    // an iris that moves or changes size can use the same one. Whatever the builder reads must
    // come from the key, or a stored gradient would go stale.
    return m_shades.get({ which, fill, iris }, [which, fill, iris] {
        const Argb light = lightOf(iris);
        const Argb dark = mixArgb(iris, black, 0.45);
        const QPointF origin(0, 0);
        switch (which) {
        case Shade::iris: {
            const Argb edge = fill == IrisFill::galaxy ? mixArgb(iris, galaxyNight, 0.7) : dark;
            const std::array<GradientStop, 3> stops { { { 0.0, light }, { irisGradientMiddle(fill), iris }, { 1.0, edge } } };
            return Gradient::radial(origin, 1.0, stops);
        }
        case Shade::rainbowSweep: {
            const Hsl base = hslFromArgb(iris);
            std::array<Argb, rainbowTurns.size()> colours {};
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const Hsl turned = base.turned(rainbowTurns[i]);
                colours[i] = argbFromHsl(turned.withLightness(clampTo(base.lightness * rainbowLightness[i], 0.0, 1.0)));
            }
            return Gradient::sweep(origin, std::span<const Argb>(colours));
        }
        case Shade::rainbowVignette: {
            // Fades from the dark colour at zero alpha, not from another transparent colour, so no
            // foreign tint shows halfway.
            const std::array<GradientStop, 2> stops { { { 0.5, withAlpha(dark, 0) }, { 1.0, withOpacity(dark, 0.8) } } };
            return Gradient::radial(origin, 1.0, stops);
        }
        case Shade::chromeSweep: {
            // Starts and ends in the dark colour, so the sweep has no seam.
            const std::array<GradientStop, 8> stops { { { 0.0, dark }, { 0.09, light }, { 0.17, light }, { 0.34, dark },
                { 0.47, iris }, { 0.63, light }, { 0.78, dark }, { 1.0, dark } } };
            return Gradient::sweep(origin, stops);
        }
        case Shade::chromeBand: {
            const std::array<Argb, 3> colours { withAlpha(light, 0), withOpacity(light, 0.95), withAlpha(light, 0) };
            return Gradient::linear(QPointF(-1, 0), QPointF(1, 0), std::span<const Argb>(colours));
        }
        }
        return Gradient::radial(origin, 1.0, std::span<const GradientStop>());
    });
}

void IrisPainter::shadedDisc(Canvas& canvas, QPointF centre, double a, const Gradient& gradient, double alpha)
{
    // Moving comes before scaling; the other way round the centre itself would be multiplied by a.
    // The save undoes both afterwards.
    const CanvasSave saved(canvas);
    canvas.translate(centre);
    canvas.scale(a);
    Paint paint = Paint::fill(withOpacity(white, alpha));
    paint.shader = &gradient;
    canvas.drawCircle(QPointF(0, 0), 1.0, paint);
}

void IrisPainter::drawSeparateLines(Canvas& canvas, QPointF c, double a, double alpha,
    std::initializer_list<std::pair<const QPainterPath*, Argb>> lines, double width)
{
    // Solid strokes in a layer laid down at the alpha look the same as translucent ones
    // when no two lines overlap, and fill many times faster.
    const double reach = a + width;
    // The layer is larger than the iris by the line width, leaving room for strokes that spill
    // over the rim.
    canvas.saveLayer(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach), alpha);
    // Opacity comes from the layer alone, so the alpha of the colours handed in is dropped.
    for (const auto& [path, colour] : lines)
        canvas.drawPath(*path, Paint::stroke(withAlpha(colour, 255), width));
    canvas.restore();
}

void IrisPainter::fillIris(Canvas& canvas, QPointF c, const EyeConfig& config, IrisFill fill, double time,
    double momentS, double a, const PixelGrid& grid)
{
    const Argb iris = config.iris();
    const Argb light = lightOf(iris);
    const Argb dark = config.irisDark();
    const auto at = [&](double angle, double distance) { return c + polar(angle) * distance; };

    switch (fill) {
    case IrisFill::radial:
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        return;
    case IrisFill::rings: {
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        m_lines.clear();
        m_lines2.clear();
        // Rings at one sixth to five sixths of the radius, dark and light in turn. They are about
        // 0.167a apart and 0.045a wide, so they keep the no-overlap rule of drawSeparateLines.
        for (int i = 1; i <= 5; ++i)
            (i % 2 == 1 ? m_lines : m_lines2).addEllipse(c, a * i / 6.0, a * i / 6.0);
        drawSeparateLines(canvas, c, a, 0.28, { { &m_lines, dark }, { &m_lines2, light } }, 0.045 * a);
        return;
    }
    case IrisFill::streaks: {
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        m_lines.clear();
        m_lines2.clear();
        // Streaks are closest at their inner ends: at 0.32a, 28 of them lie about 0.072a apart,
        // still more than their width of 0.05a. More or wider streaks would overlap and break the
        // rule of drawSeparateLines.
        for (int i = 0; i < 28; ++i) {
            const double theta = 2 * pi * i / 28;
            QPainterPath& lines = i % 2 == 1 ? m_lines : m_lines2;
            lines.moveTo(at(theta, a * (0.32 + 0.12 * unitHash(i))));
            lines.lineTo(at(theta, a * (0.88 + 0.12 * unitHash(i + 90))));
        }
        drawSeparateLines(canvas, c, a, 0.35, { { &m_lines, dark }, { &m_lines2, light } }, 0.05 * a);
        return;
    }
    case IrisFill::sunburst: {
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        m_shape.clear();
        m_shape.setFillRule(Qt::WindingFill);
        // Each ray is 18 degrees wide at 0.82a and narrows to 10.8 degrees at 1.06a. With 30
        // degrees from ray to ray, gaps remain between them.
        for (int i = 0; i < 12; ++i) {
            const double theta = 2 * pi * i / 12;
            m_shape.moveTo(at(theta - pi / 20, 0.82 * a));
            m_shape.lineTo(at(theta - 0.03 * pi, 1.06 * a));
            m_shape.lineTo(at(theta + 0.03 * pi, 1.06 * a));
            m_shape.lineTo(at(theta + pi / 20, 0.82 * a));
            m_shape.closeSubpath();
        }
        canvas.drawPath(m_shape, Paint::fill(dark));
        canvas.drawCircle(c, 0.66 * a, Paint::stroke(withOpacity(dark, 0.8), 0.08 * a));
        return;
    }
    case IrisFill::galaxy: {
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        for (int i = 0; i < 5; ++i) {
            const QPointF cloud = at(2 * pi * unitHash(7 * i), a * (0.2 + 0.5 * unitHash(13 * i)));
            m_marks.softCircle(canvas, cloud, withOpacity(i % 2 == 1 ? iris : light, 0.22),
                a * (0.22 + 0.2 * unitHash(5 * i)), 0.18 * a);
        }
        // The farthest star sits at 0.92a with a radius of up to 0.05a, so for hashes up to 1 the
        // stars stay inside the rim. The different multiples of i let angle, distance, size and
        // brightness vary separately.
        for (int i = 0; i < 14; ++i) {
            canvas.drawCircle(at(2 * pi * unitHash(31 * i), 0.92 * a * unitHash(17 * i)), a * (0.02 + 0.03 * unitHash(3 * i)),
                Paint::fill(withOpacity(white, 0.5 + 0.5 * unitHash(i))));
        }
        return;
    }
    case IrisFill::swirl:
        paintSwirl(canvas, c, config, time, momentS, a);
        return;
    case IrisFill::flat:
        m_marks.blockyCircle(canvas, c, Paint::fill(iris), a, grid);
        return;
    case IrisFill::hatch:
        canvas.drawCircle(c, a, Paint::fill(light));
        m_marks.hatchCircle(canvas, c, dark, 9, a, pi / 4, 0.5);
        m_marks.hatchCircle(canvas, c, dark, 7, a, -pi / 3, 0.32);
        return;
    case IrisFill::flecks: {
        canvas.drawCircle(c, a, Paint::fill(iris));
        Paint paint = Paint::stroke(0, 0.11 * a, StrokeCap::round);
        for (int i = 0; i < 34; ++i) {
            const double theta = 2 * pi * unitHash(11 * i);
            // The square root spreads the flecks evenly over the disc; each then runs along the
            // tangent at its start.
            const QPointF start = at(theta, 0.92 * a * std::sqrt(unitHash(19 * i)));
            paint.color = withOpacity(mixArgb(dark, light, unitHash(29 * i)), 0.9);
            canvas.drawLine(start, start + polar(theta + pi / 2) * (a * (0.14 + 0.18 * unitHash(23 * i))), paint);
        }
        return;
    }
    case IrisFill::scanlines: {
        canvas.drawCircle(c, a, Paint::fill(iris));
        // The lines scale with the iris down to a floor of 1.5: a = 20 gives a step of 3.2, while
        // a = 5 would give 0.8 and takes 1.5. At 0.45 of the step in width they cannot touch.
        const double step = std::max(1.5, 0.16 * a);
        m_lines.clear();
        int n = 0;
        for (double y = c.y() - a; y <= c.y() + a && n < maxScanlines; y += step, ++n) {
            const double dy = y - c.y();
            // Half the chord at this height. Rounding can put dy slightly beyond a, and the max
            // keeps the root from turning into NaN.
            const double half = std::sqrt(std::max(0.0, a * a - dy * dy));
            m_lines.moveTo(c.x() - half, y);
            m_lines.lineTo(c.x() + half, y);
        }
        drawSeparateLines(canvas, c, a, 0.5, { { &m_lines, light } }, 0.45 * step);
        return;
    }
    case IrisFill::rainbow:
        shadedDisc(canvas, c, a, shade(Shade::rainbowSweep, fill, iris));
        shadedDisc(canvas, c, a, shade(Shade::rainbowVignette, fill, iris));
        return;
    case IrisFill::chrome: {
        shadedDisc(canvas, c, a, shade(Shade::chromeSweep, fill, iris));
        // A bright band just above the middle, as a polished ball reflects the horizon.
        const CanvasSave saved(canvas);
        // The band's gradient runs from x = -1 to 1, so the canvas is scaled until the iris is the
        // unit disc; clip and rectangle are then in the same units.
        canvas.translate(c);
        canvas.scale(a);
        m_disc.clear();
        m_disc.addEllipse(QPointF(0, 0), 1.0, 1.0);
        canvas.clipPath(m_disc);
        Paint band = Paint::fill(white);
        band.shader = &shade(Shade::chromeBand, fill, iris);
        canvas.drawRect(QRectF(QPointF(-1, -0.2), QPointF(1, 0.06)), band);
        return;
    }
    case IrisFill::glass: {
        shadedDisc(canvas, c, a, shade(Shade::iris, fill, iris));
        const CanvasSave saved(canvas);
        m_disc.clear();
        m_disc.addEllipse(c, a, a);
        canvas.clipPath(m_disc);
        // Nested reflections about a point up and left of the middle, each drawn with a
        // faint wide halo under a brighter core.
        const QPointF g = c + QPointF(-0.14 * a, -0.18 * a);
        // The radii grow with the square of the step, from about 0.37a to 1.06a, so the arcs
        // spread outward and need the clip. Start and sweep change by opposite amounts and add up
        // to 2, so the arcs share one end angle while they get shorter, thinner and stronger.
        for (int i = 0; i < 5; ++i) {
            const double step = (i + 1) / 5.0;
            const double radius = a * (0.34 + 0.72 * step * step);
            const QRectF box(g.x() - radius, g.y() - radius, 2 * radius, 2 * radius);
            const double start = 0.45 + 0.13 * i;
            const double sweep = 1.55 - 0.13 * i;
            const double core = a * (0.075 - 0.009 * i);
            canvas.drawArc(box, start, sweep, false,
                Paint::stroke(withOpacity(light, 0.32 * (0.22 + 0.16 * i)), core + 0.07 * a, StrokeCap::round));
            canvas.drawArc(box, start, sweep, false,
                Paint::stroke(withOpacity(light, 0.22 + 0.16 * i), core, StrokeCap::round));
        }
        return;
    }
    }
}

void IrisPainter::paintSwirl(Canvas& canvas, QPointF c, const EyeConfig& config, double time, double momentS, double a)
{
    canvas.drawCircle(c, a, Paint::fill(config.irisDark()));
    const Argb iris = config.iris();
    const Argb highlight = highlightOf(config);
    const SwirlPalette& palette = m_swirl.forColours(iris, highlight);
    // Packs both colours into one number, the iris in the high half, so two different pairs cannot
    // give the same value. The widening has to come before the shift by 32.
    const std::uint64_t look = (std::uint64_t { iris } << 32) | highlight;
    const auto draw = [&](Canvas& on, QPointF centre, double radius, double moment) {
        paintSwirlStrokes(on, centre, radius, moment, palette, highlight, m_lines);
    };
    // Draws the swirl about the origin at radius 1 and then erases the surplus. That suits a
    // picture of its own; on the eye's canvas the erasing would also take away what is already
    // painted around the iris, so the direct drawing below clips instead.
    const auto cut = [&](Canvas& on, double moment) {
        draw(on, QPointF(0, 0), 1.0, moment);
        // Cut to the disc: what lies outside it is taken away.
        m_shape.clear();
        // Odd-even filling leaves the disc as a hole in the rectangle. It is set here because
        // other steps leave this shared path on winding fill.
        m_shape.setFillRule(Qt::OddEvenFill);
        m_shape.addRect(unitDisc.adjusted(-1, -1, 1, 1));
        m_shape.addEllipse(QPointF(0, 0), 1.0, 1.0);
        on.drawPath(m_shape, Paint { .blend = BlendMode::dstOut });
    };
    const bool laid = m_swirlPicture.lay(canvas, c, a, unitDisc, { time, momentS }, swirlRadiiPerS, look, cut);
    if (laid)
        return;
    // Reached when lay reports false: the same strokes go straight onto the canvas at the real
    // centre and radius.
    const CanvasSave saved(canvas);
    m_disc.clear();
    m_disc.addEllipse(c, a, a);
    canvas.clipPath(m_disc);
    draw(canvas, c, a, time);
}

void IrisPainter::paintPupil(Canvas& canvas, QPointF c, const EyeConfig& config, const EyeStyleSpec& spec, double a,
    double irisRadius, const PixelGrid& grid)
{
    if (!(a > 0) || !std::isfinite(a))
        return;
    const Paint paint = Paint::fill(config.pupil());
    switch (spec.pupilShape) {
    case PupilShape::circle:
        m_marks.blockyCircle(canvas, c, paint, a, grid);
        return;
    case PupilShape::slit: {
        // At least 1.9 iris radii tall, so the slit nearly spans the iris: a = 6 on an iris of 20
        // gives 38 instead of 14.4. On a small iris the pupil's own 2.4a takes over.
        const double height = std::max(2.4 * a, 1.9 * irisRadius);
        canvas.drawOval(QRectF(c.x() - 0.35 * a, c.y() - height / 2, 0.7 * a, height), paint);
        return;
    }
    case PupilShape::square:
        canvas.drawRect(EyeMarks::snapRect(QRectF(c.x() - 0.9 * a, c.y() - 0.9 * a, 1.8 * a, 1.8 * a), grid), paint);
        return;
    case PupilShape::star:
        m_marks.starPathInto(m_shape, c, 5, 1.5 * a, 0.6 * a);
        canvas.drawPath(m_shape, paint);
        return;
    case PupilShape::heart:
        EyeMarks::heartPathInto(m_shape, c, 1.5 * a);
        canvas.drawPath(m_shape, paint);
        return;
    case PupilShape::flower:
        m_shape.clear();
        m_shape.setFillRule(Qt::WindingFill);
        m_shape.addEllipse(c, a, a);
        // The petals' inner edges lie at 1.25a - 0.22a = 1.03a, which leaves a thin gap round the
        // central disc.
        for (int i = 0; i < 8; ++i)
            m_shape.addEllipse(c + polar(i * pi / 4) * (1.25 * a), 0.22 * a, 0.22 * a);
        canvas.drawPath(m_shape, paint);
        return;
    case PupilShape::cross: {
        // Two bars, 3a long and 0.55a thick, crossing at the centre and turned to an X.
        m_shape.clear();
        m_shape.setFillRule(Qt::WindingFill);
        const QPointF along = polar(pi / 4);
        const QPointF across(-along.y(), along.x());
        // The second bar is the first turned by a quarter, hence the minus sign: both run the same
        // way round, so winding fill keeps the square where they cross. With opposite directions
        // the windings would cancel and leave a hole.
        for (const auto& [u, n] : { std::pair { along, across }, std::pair { across, -along } }) {
            const QPointF lengthwise = u * (1.5 * a);
            const QPointF thick = n * (0.275 * a);
            m_shape.moveTo(c - lengthwise - thick);
            m_shape.lineTo(c + lengthwise - thick);
            m_shape.lineTo(c + lengthwise + thick);
            m_shape.lineTo(c - lengthwise + thick);
            m_shape.closeSubpath();
        }
        canvas.drawPath(m_shape, paint);
        return;
    }
    case PupilShape::ring:
        // The stroke covers 0.75a to 1.25a, so the ring reaches beyond the nominal radius and
        // leaves a gap round the dot.
        canvas.drawCircle(c, a, Paint::stroke(config.pupil(), 0.5 * a));
        canvas.drawCircle(c, 0.28 * a, paint);
        return;
    }
}

void IrisPainter::paintHighlights(Canvas& canvas, QPointF eye, QPointF iris, const EyeConfig& config,
    const EyeStyleSpec& spec, QPointF offset, double w, double v, double pupilRadius, double irisRadius,
    const PixelGrid& grid)
{
    // The count is cumulative: 3 draws the first three marks. Higher values act like 4, and zero
    // or less draws none.
    const int n = std::min(spec.highlights, maxHighlights);
    if (n <= 0)
        return;
    const Argb colour = highlightOf(config);
    const double g = spec.highlightSize;
    const double p = pupilRadius;
    const double l = irisRadius;

    // The two glints sit on the eye's surface, not on the iris: they slide a little with
    // the scene's offset, the main one with it and the second against it.
    const QPointF main = eye + QPointF(-0.3 * w + 0.5 * w * offset.x(), -0.34 * v + 0.5 * v * offset.y());
    const double r = 0.42 * p * g;
    if (grid.isOn())
        m_marks.blockyCircle(canvas, main, Paint::fill(colour), r, grid);
    else
        m_marks.softGlint(canvas, main, colour, 1.3 * r, 0.98);
    if (n >= 2) {
        // Moves against the main glint: an offset x of 0.1 shifts that one by 0.05w and this one
        // by -0.03w, which makes the surface look curved.
        const QPointF second = eye + QPointF(0.34 * w - 0.3 * w * offset.x(), 0.3 * v - 0.3 * v * offset.y());
        m_marks.softGlint(canvas, second, colour, 0.28 * p * g, 0.55);
    }
    if (n >= 3) {
        // This mark and the star are placed from the iris centre, so unlike the two glints they
        // travel with the gaze.
        const QPointF middle = iris + QPointF(0.1 * l, 0.62 * l);
        canvas.drawOval(QRectF(middle.x() - 0.35 * l, middle.y() - 0.15 * l, 0.7 * l, 0.3 * l),
            Paint::fill(withOpacity(colour, 0.4)));
    }
    if (n >= 4) {
        m_marks.starPathInto(m_shape, iris + QPointF(0.55 * l, -0.5 * l), 4, 0.3 * l, 0.1 * l);
        canvas.drawPath(m_shape, Paint::fill(withOpacity(colour, 0.9)));
    }
}

}
