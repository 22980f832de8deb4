#include "pet/rig/mouth_painter.h"

#include "pet/rig/face_ink.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

constexpr Argb tongueDark = 0xFF9E3550;
constexpr Argb tongueLight = 0xFFE8607A;
constexpr Argb teethColour = 0xFFF6F1E7;

// Below this total opening the mouth is drawn as a single line.
constexpr double openingThreshold = 0.02;
// Control-point distance of a quarter ellipse, as a fraction of its radius.
constexpr double ellipseKappa = 0.5523;

constexpr std::array<GradientStop, 2> tongueStops { { { 0.0, tongueDark }, { 1.0, tongueLight } } };

enum class QuarterStart { corner, middle };

// One quarter of the lips from `s` to `e`: a cubic that meets the top or bottom point
// horizontally; `roundness` 1 makes it a quarter ellipse, 0 leaves the corner along the chord.
void addQuarter(QPainterPath& path, QPointF s, QPointF e, double roundness, QuarterStart start)
{
    const QPointF d = e - s;
    switch (start) {
    case QuarterStart::corner: {
        const QPointF straight = s + d / 3.0;
        const QPointF round(s.x(), s.y() + ellipseKappa * d.y());
        path.cubicTo(straight + roundness * (round - straight), QPointF(e.x() - ellipseKappa * d.x(), e.y()), e);
        break;
    }
    case QuarterStart::middle: {
        const QPointF straight = s + 2.0 * d / 3.0;
        const QPointF round(e.x(), e.y() - ellipseKappa * d.y());
        path.cubicTo(QPointF(s.x() + ellipseKappa * d.x(), s.y()), straight + roundness * (round - straight), e);
        break;
    }
    }
}

// A rectangle whose top corners have radius `rTop` and bottom corners `rBottom`, radii
// shrunk together when they do not fit. Its y coordinates are written as (y - yOrigin) / yScale,
// so the same shape can be laid out in a space stretched vertically.
void addRoundedBox(QPainterPath& path, const QRectF& box, double rTop, double rBottom, double yOrigin = 0.0,
    double yScale = 1.0)
{
    const double w = box.width();
    const double h = box.height();
    double fit = 1.0;
    if (rTop > 0)
        fit = std::min(fit, w / (2 * rTop));
    if (rBottom > 0)
        fit = std::min(fit, w / (2 * rBottom));
    if (rTop + rBottom > 0)
        fit = std::min(fit, h / (rTop + rBottom));
    const double rt = std::max(0.0, rTop * fit);
    const double rb = std::max(0.0, rBottom * fit);
    const auto y = [&](double v) { return (v - yOrigin) / yScale; };
    const auto corner = [&](double left, double top, double r) { return QRectF(left, y(top), 2 * r, 2 * r / yScale); };

    path.moveTo(box.left() + rt, y(box.top()));
    path.lineTo(box.right() - rt, y(box.top()));
    if (rt > 0)
        path.arcTo(corner(box.right() - 2 * rt, box.top(), rt), 90, -90);
    path.lineTo(box.right(), y(box.bottom() - rb));
    if (rb > 0)
        path.arcTo(corner(box.right() - 2 * rb, box.bottom() - 2 * rb, rb), 0, -90);
    path.lineTo(box.left() + rb, y(box.bottom()));
    if (rb > 0)
        path.arcTo(corner(box.left(), box.bottom() - 2 * rb, rb), 270, -90);
    path.lineTo(box.left(), y(box.top() + rt));
    if (rt > 0)
        path.arcTo(corner(box.left(), box.top(), rt), 180, -90);
    path.closeSubpath();
}

// The ink moved 42 % of the way to opaque black, alpha included.
// The inside of an open mouth: its ink darkened; a light ink (on a dark face) goes most of
// the way to a mouth's deep red, so the opening reads as a hole rather than a grey bowl.
constexpr Argb deepMouth = 0xFF3A1016;
constexpr double lightInkLuminance = 0.5;
// How far up a plain open mouth on a dark face the tongue fills it.
constexpr double darkFaceTongue = 0.45;

Argb openingColour(Argb ink)
{
    const bool light = MouthPainter::luminance(ink) > lightInkLuminance;
    const double share = light ? 0.85 : 0.42;
    const Argb target = light ? deepMouth : 0xFF000000;
    const auto toward = [share](int v, int to) { return static_cast<int>(std::lround(v + share * (to - v))); };
    return argbOf(toward(alphaOf(ink), 255), toward(redOf(ink), redOf(target)), toward(greenOf(ink), greenOf(target)),
        toward(blueOf(ink), blueOf(target)));
}

bool allFinite(const MouthForm& f)
{
    const double fields[] = { f.halfWidth, f.curve, f.upper, f.lower, f.roundness, f.weight, f.teeth, f.tongue, f.tilt };
    return std::all_of(std::begin(fields), std::end(fields), [](double v) { return std::isfinite(v); });
}

double linearised(int component)
{
    const double c = component / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}

MouthPainter::MouthPainter()
    : m_tongueShade(Gradient::linear(QPointF(0, 0), QPointF(0, 1), tongueStops))
{
}

void MouthPainter::paint(Canvas& canvas, QPointF centre, const MouthForm& form, Argb colour, double size)
{
    if (!allFinite(form) || !std::isfinite(size) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return;
    const double hw = form.halfWidth * size;
    if (!(hw > 0))
        return;
    if (form.upper + form.lower >= openingThreshold) {
        paintOpen(canvas, centre, form, colour, size);
        return;
    }
    const double bend = form.curve * 0.3 * size;
    const double lean = form.tilt * 0.3 * size;
    m_line.clear();
    m_line.moveTo(centre.x() - hw, centre.y() - lean);
    m_line.quadTo(centre.x(), centre.y() + 2 * bend, centre.x() + hw, centre.y() + lean);
    canvas.drawPath(m_line, Paint::stroke(colour, form.weight * size, StrokeCap::round));
}

void MouthPainter::paintOpen(Canvas& canvas, QPointF centre, const MouthForm& form, Argb colour, double size)
{
    const double cx = centre.x();
    const double hw = form.halfWidth * size;
    const double bend = form.curve * 0.3 * size;
    const double lean = form.tilt * 0.3 * size;
    const QPointF left(cx - hw, centre.y() - lean);
    const QPointF right(cx + hw, centre.y() + lean);
    const double middle = centre.y() + bend;
    const QPointF top(cx, middle - form.upper * size);
    const QPointF bottom(cx, middle + form.lower * size);
    const double r = form.roundness;

    m_outline.clear();
    m_outline.moveTo(left);
    addQuarter(m_outline, left, top, r, QuarterStart::corner);
    addQuarter(m_outline, top, right, r, QuarterStart::middle);
    addQuarter(m_outline, right, bottom, r, QuarterStart::corner);
    addQuarter(m_outline, bottom, left, r, QuarterStart::middle);
    m_outline.closeSubpath();
    canvas.drawPath(m_outline, Paint::fill(openingColour(colour)));

    // On a dark face (a light ink) the dark opening shows a tongue and its outline, or it
    // would sink into the face.
    const bool plain = form.tongue <= 0 && form.teeth <= 0;
    const bool onDark = luminance(colour) > lightInkLuminance;
    if (plain && !onDark)
        return;
    const double tongue = plain ? darkFaceTongue : form.tongue;

    const double h = bottom.y() - top.y();
    const double out = std::max(tongue - 1, 0.0) * h;
    const bool tongueInside = tongue > 0 && out <= 0;
    if (tongueInside || form.teeth > 0) {
        CanvasSave save(canvas);
        canvas.clipPath(m_outline);
        if (tongueInside) {
            const double half = 0.93 * hw;
            const double radius = 0.85 * half;
            m_tongue.clear();
            addRoundedBox(m_tongue, QRectF(QPointF(cx - half, bottom.y() - std::min(tongue, 1.0) * h),
                                        QPointF(cx + half, bottom.y())),
                radius, radius);
            canvas.drawPath(m_tongue, Paint::fill(tongueDark));
        }
        if (form.teeth > 0)
            canvas.drawRect(QRectF(QPointF(cx - hw, top.y() - h), QPointF(cx + hw, top.y() + form.teeth * h)),
                Paint::fill(teethColour));
    }

    const double lineWidth = 1.45 * form.weight * size;
    canvas.drawPath(m_outline, Paint::stroke(colour, lineWidth));

    if (!(out > 0))
        return;
    // The tongue hangs from just above the middle line over the lower lip.
    const double y0 = middle - 0.12 * (middle - top.y());
    const double tw = 0.56 * hw;
    const double yb = bottom.y() + out;
    if (yb - y0 <= tw / 2)
        return;
    const QRectF box(QPointF(cx - tw, y0), QPointF(cx + tw, yb));
    const double rTop = 0.35 * tw;
    const double rBottom = tw;

    // Filled in a space where the shade runs from y 0 (at y0) to y 1 (at the lower lip).
    const double shadeSpan = bottom.y() - y0;
    if (shadeSpan > 0) {
        m_tongueFill.clear();
        addRoundedBox(m_tongueFill, box, rTop, rBottom, y0, shadeSpan);
        CanvasSave save(canvas);
        canvas.translate(0, y0);
        canvas.scale(1, shadeSpan);
        canvas.drawPath(m_tongueFill, Paint { .color = 0xFF000000, .shader = &m_tongueShade });
    }
    m_tongue.clear();
    addRoundedBox(m_tongue, box, rTop, rBottom);
    if (!(shadeSpan > 0))
        canvas.drawPath(m_tongue, Paint::fill(tongueLight));
    canvas.drawPath(m_tongue, Paint::stroke(colour, 0.8 * lineWidth));

    const double grooveTop = bottom.y() + 0.18 * out;
    const double grooveEnd = bottom.y() + out - 1.05 * tw;
    if (grooveEnd > grooveTop)
        canvas.drawLine(QPointF(cx, grooveTop), QPointF(cx, grooveEnd),
            Paint::stroke(tongueDark, 0.55 * form.weight * size, StrokeCap::round));
}

double MouthPainter::luminance(Argb colour)
{
    return 0.2126 * linearised(redOf(colour)) + 0.7152 * linearised(greenOf(colour))
        + 0.0722 * linearised(blueOf(colour));
}

bool MouthPainter::readableOn(Argb colour, Argb background, double minLuminance, double minChannel)
{
    if (std::abs(luminance(colour) - luminance(background)) >= minLuminance)
        return true;
    const int channel = std::max({ std::abs(redOf(colour) - redOf(background)),
        std::abs(greenOf(colour) - greenOf(background)), std::abs(blueOf(colour) - blueOf(background)) });
    return channel / 255.0 >= minChannel;
}

Argb MouthPainter::inkFor(Argb rim, Argb line, Argb face)
{
    using face_ink::contrastRatio;
    for (const Argb candidate : { rim, line }) {
        if (alphaOf(candidate) >= 128 && contrastRatio(candidate, face) >= face_ink::markContrast)
            return candidate;
    }
    // Dark ink reads as drawn line wherever it stands out enough; light ink only on faces
    // too dark for it.
    const double dark = contrastRatio(face_ink::darkInk, face);
    const bool darkReads = dark >= face_ink::markContrast || dark >= contrastRatio(face_ink::lightInk, face);
    return darkReads ? face_ink::darkInk : face_ink::lightInk;
}

}
