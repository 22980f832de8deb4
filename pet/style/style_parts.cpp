#include "pet/style/style_parts.h"

#include "pet/core/pose.h"
#include "toolkit/numbers.h"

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
    return seed;
}

QRectF TextureSpec::fitTo(QPointF centre, double spacing) const
{
    const double span = eyeRight.x() - eyeLeft.x();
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
    const double quicken = 1.5 * excitementGain;
    double angle = std::sin(2 * std::numbers::pi * swayRate * (time + quicken * phase)) * sway * (1 + quicken * excitement);
    if (mirrored)
        angle = -angle;
    if (const auto moved = channelAt(channel))
        angle += pose[*moved] * gain;
    return angle;
}

TexturePart::Placement TexturePart::place(const Pose& pose, double time, double phase, double excitement) const
{
    return { ownAngle(pose, time, phase, excitement), pivot };
}

QPointF TexturePart::bendPoint(QPointF point, QPointF axis, double angle)
{
    const double length2 = axis.x() * axis.x() + axis.y() * axis.y();
    if (length2 == 0 || angle == 0)
        return point;
    const double t = clampTo((point.x() * axis.x() + point.y() * axis.y()) / length2, 0.0, 1.0);
    if (t == 0)
        return point;
    // The quintic smootherstep: no jump in the turn or its first two derivatives.
    const double turn = angle * t * t * t * (t * (t * 6 - 15) + 10);
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    return { point.x() * c - point.y() * s, point.x() * s + point.y() * c };
}

}
