/*
 * Places a body picture on the canvas and turns the separate pieces that move on it. For the
 * picture, fitTo finds the rectangle from the eye anchors, and map and mapLength carry points and
 * lengths into it. For a piece, ownAngle gives the frame's turn and place pairs it with the hinge,
 * while bend and bent work from the room that reachFor measures. Results depend on the fields and
 * arguments alone; nothing is kept between calls.
 */
#include "pet/style/style_parts.h"

#include "pet/core/pose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace pemmo {

namespace {

void combine(std::size_t& seed, std::size_t value)
{
    // The boost hash_combine mix.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void combine(std::size_t& seed, QPointF point)
{
    combine(seed, std::hash<double> {}(point.x()));
    combine(seed, std::hash<double> {}(point.y()));
}

}

std::size_t TextureSpec::hash() const
{
    std::size_t seed = std::hash<std::string_view> {}(asset);
    for (const bool flag : { droplet, star, cloud, valentine, boo })
        combine(seed, flag ? 1 : 0);
    combine(seed, std::hash<int> {}(width));
    combine(seed, std::hash<int> {}(height));
    combine(seed, eyeLeft);
    combine(seed, eyeRight);
    combine(seed, mouth);
    combine(seed, blush.left);
    combine(seed, blush.right);
    combine(seed, std::hash<double> {}(blush.radius));
    combine(seed, crown);
    combine(seed, std::hash<double> {}(sides));
    return seed;
}

QRectF TextureSpec::fitTo(QPointF centre, double spacing) const
{
    const double span = eyeRight.x() - eyeLeft.x();
    // Eyes at x 105 and 185 with spacing 20 give k = 40 / 80 = 0.5, so a 280 x 260 picture fills
    // 140 x 130. Eyes at the same x give an empty rectangle on the centre instead of a division by
    // zero.
    const double k = span != 0 ? 2 * spacing / span : 0.0;
    return { centre.x() - k * (eyeLeft.x() + eyeRight.x()) / 2, centre.y() - k * (eyeLeft.y() + eyeRight.y()) / 2,
        width * k, height * k };
}

QPointF TextureSpec::map(const QRectF& rect, QPointF point) const
{
    if (width <= 0 || height <= 0)
        return rect.topLeft();
    return { rect.left() + point.x() / width * rect.width(), rect.top() + point.y() / height * rect.height() };
}

double TextureSpec::mapLength(const QRectF& rect, double length) const
{
    return width > 0 ? length / width * rect.width() : 0.0;
}

double TexturePart::ownAngle(const Pose& pose, double time, double phase, double excitement) const
{
    // With excitementGain 0 this is 0, and neither phase nor excitement alters the sway. A gain of
    // 1 at excitement 1 widens a sway of 0.06 to 0.06 x 2.5 = 0.15.
    const double quicken = 1.5 * excitementGain;
    double angle = std::sin(2 * std::numbers::pi * swayRate * (time + quicken * phase)) * sway * (1 + quicken * excitement);
    if (mirrored)
        angle = -angle;
    // Added after the mirroring, so a mirrored piece still turns by its channel's own sign.
    if (const auto moved = channelAt(channel))
        angle += pose[*moved] * gain;
    return angle;
}

TexturePart::Placement TexturePart::place(const Pose& pose, double time, double phase, double excitement) const
{
    return { ownAngle(pose, time, phase, excitement), pivot };
}

LimbBend TexturePart::bend(double angle) const
{
    return LimbBend(bendAxis, angle, reachFor(angle));
}

double TexturePart::bent(double angle) const
{
    // Needs the same axis, angle and reach as bend, or the two would disagree about the split.
    return LimbBend::bentOf(bendAxis, angle, reachFor(angle));
}

LimbBend::Reach TexturePart::reachFor(double angle) const
{
    const QRectF around = bounds.translated(-pivot);
    const int toward = angle < 0 ? -1 : 1;
    return { .inner = reachAcross(around, bendAxis, toward), .outer = reachAcross(around, bendAxis, -toward) };
}

double TexturePart::reachAcross(const QRectF& bounds, QPointF axis, int side)
{
    const double length = std::hypot(axis.x(), axis.y());
    if (!(length > 0))
        return 0;
    const QPointF along = axis / length;
    const QPointF across = QPointF(-along.y(), along.x()) * side;
    // The farthest point across of the bounds cut to the stretch from the hinge to the
    // axis's end lies on a corner or where an edge crosses the stretch's ends.
    const std::array<QPointF, 4> corners { bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft() };
    double reach = 0;
    const auto take = [&](QPointF point) { reach = std::max(reach, QPointF::dotProduct(point, across)); };
    // For bounds from x -48 to 20 and y -28 to 106 with axis (0, 80), no corner lies within the
    // stretch; the edge crossings give 48 for side 1 and 20 for side -1.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QPointF from = corners[i];
        const QPointF to = corners[(i + 1) % corners.size()];
        const double sFrom = QPointF::dotProduct(from, along);
        const double sTo = QPointF::dotProduct(to, along);
        if (sFrom >= 0 && sFrom <= length)
            take(from);
        for (const double end : { 0.0, length }) {
            // The strict test also keeps sTo - sFrom from being 0; a corner exactly on an end is
            // taken by the test above.
            if ((sFrom - end) * (sTo - end) < 0)
                take(from + (to - from) * ((end - sFrom) / (sTo - sFrom)));
        }
    }
    return reach;
}

}
