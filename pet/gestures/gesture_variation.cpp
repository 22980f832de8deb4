#include "pet/gestures/gesture_variation.h"

#include "pet/core/pose.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
// Half width of the hesitation's dip, in progress.
constexpr double hesitationWidth = 0.16;
// A glance this far sideways also turns the head and pricks the ears.
constexpr double bigGlance = 0.5;

// A raised-cosine bump: 1 at c, falling to 0 at c +- k.
double bump(double a, double c, double k)
{
    const double d = a - c;
    if (!(std::abs(d) < k))
        return 0;
    return (1 + std::cos(pi * d / k)) / 2;
}

double skewed(double x, double skew)
{
    return x + skew * std::sin(pi * x) / pi;
}

}

double Variation::warp(double progress) const
{
    const double x = finiteOr(progress, 0.0);
    double w = skewed(x, skew);
    if (holdDepth > 0) {
        const double h = holdWidth;
        const double u = w - holdAt;
        double ramp = 0;
        if (u >= h)
            ramp = h;
        else if (u > -h)
            ramp = (u + h + (h / pi) * std::sin(pi * u / h)) / 2;
        // The ramp takes out holdDepth x (time spent in the hold); dividing by what is
        // left keeps the end at 1. A hold as deep as it is wide would leave nothing.
        const double left = 1 - holdDepth * h;
        if (left > 0)
            w = (w - holdDepth * ramp) / left;
    }
    if (hesitation > 0)
        w -= hesitation * bump(x, hesitateAt, hesitationWidth);
    return clampTo(w, 0.0, 1.0);
}

void Variation::perform(Pose& pose, const Pose& rest, double progress) const
{
    const double x = finiteOr(progress, 0.0);
    if (lean != 0) {
        const double more = 1 + lean;
        const double less = 1 - lean;
        const auto scaleAbout1 = [&pose](Channel channel, double k) { pose.set(channel, 1 + (pose[channel] - 1) * k); };
        scaleAbout1(Channel::eyeWidthLeft, more);
        scaleAbout1(Channel::eyeHeightLeft, more);
        scaleAbout1(Channel::eyeWidthRight, less);
        scaleAbout1(Channel::eyeHeightRight, less);
        for (const Channel channel : { Channel::armLeft, Channel::legLeft, Channel::earLeft })
            pose.set(channel, pose[channel] * more);
        for (const Channel channel : { Channel::armRight, Channel::legRight, Channel::earRight })
            pose.set(channel, pose[channel] * less);
    }

    if (glanceX != 0 && holdDepth > 0) {
        const double b = bump(skewed(x, skew), holdAt, holdWidth);
        if (b > 0) {
            pose.add(Channel::gazeX, (glanceX - pose[Channel::gazeX]) * b);
            pose.add(Channel::gazeY, (glanceY - pose[Channel::gazeY]) * b);
            pose.atLeast(Channel::gazeWeight, 0.85 * b);
            if (std::abs(glanceX) > bigGlance) {
                pose.add(Channel::headTilt, (glanceX > 0 ? 0.06 : -0.06) * b);
                pose.add(Channel::earLeft, 0.25 * b);
                pose.add(Channel::earRight, 0.25 * b);
            }
        }
    }

    if (release < 1 && x > release) {
        const double k = 1 - smoothstep((x - release) / (1 - release));
        for (const Channel channel : allChannels) {
            const ChannelKind kind = kindOf(channel);
            if (kind == ChannelKind::toggle || kind == ChannelKind::wardrobe)
                continue;
            pose.set(channel, rest[channel] + (pose[channel] - rest[channel]) * k);
        }
        // Props fade with the rest of the gesture; the wardrobe has no amount setter, so
        // it is put on again with the scaled amounts (four entries at most).
        Wardrobe& wardrobe = pose.wardrobe();
        const int count = wardrobe.count();
        const auto props = wardrobe.props();
        const auto amounts = wardrobe.amounts();
        wardrobe.clear();
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            wardrobe.add(props[at], amounts[at] * k);
        }
    }
}

}
