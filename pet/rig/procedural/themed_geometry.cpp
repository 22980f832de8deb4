/*
 * Turns outlines written as short text commands into painter paths and supplies the common steps
 * for drawing themed parts on a grid. Pose channels are scaled to bounded values, and a grid
 * transform is set on the canvas before grid coordinates are used. Body shading is cut to the
 * body's outline once, at construction, so painting it is only a run of fills. Artwork that does
 * not move can go through a kept image, redrawn when its drawing function, size or transform
 * changes.
 */
#include "pet/rig/procedural/themed_geometry.h"

#include "pet/core/pose.h"
#include "pet/rig/face_frame.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QPainterPathStroker>

#include <array>
#include <charconv>
#include <cmath>

namespace pemmo::themed {

namespace {

// Splits `text` on single spaces into at most `out.size()` tokens; returns the count, or
// more than the room when there were too many.
std::size_t tokens(std::string_view text, std::array<std::string_view, 8>& out)
{
    std::size_t count = 0;
    std::size_t start = 0;
    // Running up to and including the end gives an empty text one empty token, and a trailing
    // space an empty last one, so "Z " counts two tokens.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (count >= out.size())
            return out.size() + 1;
        out[count++] = text.substr(start, end - start);
        start = end + 1;
    }
    return count;
}

// The whole token must be read, so "12px" fails. The finite check is needed because from_chars
// also accepts "inf" and "nan".
bool number(std::string_view token, double& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && std::isfinite(value);
}

}

// A command that does not parse is left out whole, and the next one carries on from the point
// reached before it.
QPainterPath pathOf(std::span<const std::string_view> commands)
{
    QPainterPath path;
    std::array<std::string_view, 8> parts;
    std::array<double, 6> n {};
    for (const std::string_view command : commands) {
        const std::size_t count = tokens(command, parts);
        if (count == 0 || count > parts.size())
            continue;
        const std::string_view letter = parts[0];
        const std::size_t wanted = letter == "M" || letter == "L" ? 2
            : letter == "C"                                      ? 6
            : letter == "Q"                                      ? 4
            : letter == "Z"                                      ? 0
                                                                 : 99;
        // The letter is a token too: "C" with its six numbers makes seven, which fits the room of
        // eight.
        if (wanted == 99 || count != wanted + 1)
            continue;
        bool ok = true;
        // Every number is read before the path is touched, so a half-read command adds nothing.
        for (std::size_t i = 0; i < wanted && ok; ++i)
            ok = number(parts[i + 1], n[i]);
        if (!ok)
            continue;
        if (letter == "M")
            path.moveTo(n[0], n[1]);
        else if (letter == "L")
            path.lineTo(n[0], n[1]);
        else if (letter == "C")
            path.cubicTo(n[0], n[1], n[2], n[3], n[4], n[5]);
        else if (letter == "Q")
            path.quadTo(n[0], n[1], n[2], n[3]);
        else
            path.closeSubpath();
    }
    return path;
}

// Maps an arm value to 0..1: 1.15 gives 0.5, negatives give 0, and 2.3 or more gives 1.
double raiseOf(double armValue)
{
    return clampTo(finiteOr(armValue, 0.0) / 2.3, 0.0, 1.0);
}

LegValue legValueOf(double channel)
{
    // The second value grows only for positive legs: a channel of 0.145 gives 0.25 and 0.125.
    // Without the floor at 0, a negative base with a fractional power would be NaN.
    const double a = clampTo(finiteOr(channel, 0.0) / 0.58, -1.0, 1.0);
    return { a, std::pow(std::max(0.0, a), 1.5) };
}

double channelValue(const Pose& pose, Channel channel)
{
    return finiteOr(pose[channel], 0.0);
}

ChannelSet legChannels()
{
    return ChannelSet().set(indexOf(Channel::legLeft)).set(indexOf(Channel::legRight));
}

ChannelSet armChannels()
{
    return ChannelSet().set(indexOf(Channel::armLeft)).set(indexOf(Channel::armRight));
}

// The scale comes from the width alone, so shapes keep their proportions. `shift` is applied after
// it and so is in grid units: on a 400 grid in a 200 wide rect, a shift of 10 moves things by 5.
// Nothing is restored here; the caller saves the canvas.
void enterGrid(Canvas& canvas, const QRectF& rect, double gridWidth, QPointF shift)
{
    canvas.translate(rect.topLeft());
    canvas.scale(rect.width() / gridWidth);
    canvas.translate(shift);
}

Gradient sheenGradient(Argb colour, double alpha, double mid)
{
    // Built on a unit circle, which sheen() stretches to each highlight's radii. The last stop
    // keeps the colour and drops only its alpha.
    const std::array<GradientStop, 3> stops { {
        { 0.0, withOpacity(colour, alpha) },
        { mid, withOpacity(colour, alpha * 0.88) },
        { 1.0, withAlpha(colour, 0) },
    } };
    return Gradient::radial(QPointF(0, 0), 1.0, stops);
}

void sheen(Canvas& canvas, const SheenPlace& place, const Gradient& gradient)
{
    const CanvasSave saved(canvas);
    // The order matters: the unit circle is stretched along its own axes first, then turned, then
    // moved to its place.
    canvas.translate(place.at);
    canvas.rotate(place.angle);
    canvas.scale(place.rx, place.ry);
    canvas.drawOval(QRectF(-1, -1, 2, 2), Paint { .color = 0xFFFFFFFF, .shader = &gradient });
}

BodyFinish::BodyFinish(const FinishSpec& spec, const QPainterPath& body, const QPainterPath& lowerShade,
    const QPainterPath& rightShade, const QPainterPath& edgeLight)
    : m_body(body)
    , m_lowerCut(within(lowerShade, body))
    , m_rightCut(within(rightShade, body))
    , m_edgeCut(strokeWithin(edgeLight, spec.edgeWidth, body))
    , m_lower(Gradient::linear(spec.lower.from, spec.lower.to, spec.lower.stops))
    , m_right(Gradient::linear(spec.right.from, spec.right.to, spec.right.stops))
    , m_glow(Gradient::radial(spec.glowCentre, spec.glowRadius, spec.glowFocal, spec.glowFocalRadius, spec.glow))
    , m_edge(Gradient::linear(spec.edge.from, spec.edge.to, spec.edge.stops))
    , m_sheenTop(sheenGradient(spec.sheenColour, spec.top.alpha, spec.top.mid))
    , m_sheenSide(sheenGradient(spec.sheenColour, spec.side.alpha, spec.side.mid))
    , m_top(spec.top.place)
    , m_side(spec.side.place)
{
}

void BodyFinish::paint(Canvas& canvas) const
{
    // No clip is set: the shades stay inside because their paths were already cut to the body. The
    // edge light goes last, over glow and highlights.
    canvas.drawPath(m_lowerCut, Paint { .shader = &m_lower });
    canvas.drawPath(m_rightCut, Paint { .shader = &m_right });
    canvas.drawPath(m_body, Paint { .shader = &m_glow });
    // Both highlights lie wholly inside the body.
    sheen(canvas, m_top, m_sheenTop);
    sheen(canvas, m_side, m_sheenSide);
    canvas.drawPath(m_edgeCut, Paint { .shader = &m_edge });
}

SidedFill sidedFill(const SidedRamp& ramp)
{
    // Reflects about x = mirrorX: with 217.5, a point at 342 lands at 93. Both sides share the
    // same stops.
    const auto mirrored = [&ramp](QPointF p) { return QPointF(2 * ramp.mirrorX - p.x(), p.y()); };
    return {
        .left = Gradient::linear(mirrored(ramp.right.from), mirrored(ramp.right.to), ramp.right.stops),
        .right = Gradient::linear(ramp.right.from, ramp.right.to, ramp.right.stops),
    };
}

QPainterPath within(const QPainterPath& shape, const QPainterPath& body)
{
    return shape.intersected(body);
}

QPainterPath strokeWithin(const QPainterPath& line, double width, const QPainterPath& body)
{
    // The stroke becomes an area so that it can be intersected and later filled. A line of width
    // 10 running along the body's edge keeps about 5 inside.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).intersected(body);
}

// `bounds` must cover all that `draw` paints, since the image cuts off the rest, and `draw` must
// give the same result each time, since changes in what it reads do not cause a redraw.
void StillPicture::paint(Canvas& canvas, const QRectF& bounds, Draw draw)
{
    const QTransform t = canvas.transform();
    const QRectF device = t.mapRect(bounds);
    // Checked before the casts to int below, which need finite values. Areas above 16,777,216
    // pixels are drawn directly rather than kept.
    if (!device.isValid() || !std::isfinite(device.width()) || !std::isfinite(device.height())
        || device.width() * device.height() > 4096.0 * 4096.0) {
        draw(canvas);
        return;
    }
    // Rounds outward with a pixel to spare: edges at 10.3 and 20.6 give origin 10 and width 12.
    const QPoint origin(static_cast<int>(std::floor(device.left())), static_cast<int>(std::floor(device.top())));
    const QSize size(static_cast<int>(std::ceil(device.right())) - origin.x() + 1,
        static_cast<int>(std::ceil(device.bottom())) - origin.y() + 1);
    // The transform onto the kept image: the same for every whole-pixel shift.
    const QTransform key = t * QTransform::fromTranslate(-origin.x(), -origin.y());
    if (draw != m_drawn || m_image.size() != size || !qFuzzyCompare(key, m_key)) {
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A reused image still holds the old picture, and a new one starts uninitialised.
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        {
            // The inner block ends this canvas before its painter is ended.
            Canvas still(painter);
            still.concat(key);
            draw(still);
        }
        painter.end();
        m_key = key;
        m_drawn = draw;
    }
    const CanvasSave saved(canvas);
    // Cancels the current transform so the image's pixels land one to one on the device's, which
    // is why no filtering is needed.
    canvas.concat(t.inverted());
    canvas.drawImage(m_image, QPointF(origin), Paint { .filter = FilterQuality::none });
}

// Use `rect` only when this returns true: an empty texture leaves it untouched, but a failed fit
// has already overwritten it.
bool fitted(const TextureSpec& texture, const FaceFrame& frame, QRectF& rect)
{
    if (texture.width <= 0 || texture.height <= 0)
        return false;
    rect = frame.fit(texture);
    return rect.width() > 0 && rect.height() > 0 && std::isfinite(rect.width()) && std::isfinite(rect.left())
        && std::isfinite(rect.top()) && std::isfinite(rect.height());
}

}
