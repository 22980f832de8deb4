/*
 * Times and places the bubbles of a sleeping pet and picks its reaction when one is popped. roll
 * draws a bubble's fixed parameters, step advances its age, and readings such as alpha, size and
 * popAmount are computed from that age and the recorded end or pop time, so they cannot drift
 * apart. dreamCloud turns a placement into shapes to paint and tap.
 */
#include "pet/mind/bubbles.h"

#include "pet/mind/chatter.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr std::string_view thoughtGlyph = "💭";
constexpr std::string_view sleepGlyph = "💤";
// Seconds of the fades.
constexpr double fadeOut = 0.9;
constexpr double cloudPop = 0.45;
constexpr double snotPop = 0.4;
// The user can pop a cloud only once it is plainly there.
constexpr double tapDelay = 0.35;
// How close the cloud may come to the painted area's edges, in points.
constexpr double margin = 8;

double unit(double x)
{
    return clampTo(x, 0.0, 1.0);
}

}

DreamBubble DreamBubble::roll(DreamKind kind, const std::function<double()>& next)
{
    DreamBubble bubble;
    bubble.kind = kind;
    // Each draw has its own statement, which fixes the order: reordering them would give a
    // different bubble for the same random sequence.
    bubble.glyphs = bubbles::content(kind, next());
    bubble.appearAt = 0.8 + 2.4 * next();
    bubble.bobPeriod = 2.6 + 1.6 * next();
    bubble.phase = next();
    bubble.sway = 2 * (next() - 0.5);
    return bubble;
}

double DreamBubble::step(double dt)
{
    age += dt;
    return age;
}

double DreamBubble::end()
{
    if (!endedAt)
        endedAt = age;
    return *endedAt;
}

double DreamBubble::pop()
{
    if (!poppedAt)
        poppedAt = age;
    return *poppedAt;
}

double DreamBubble::alpha() const
{
    if (poppedAt)
        return 0;
    // Fade-in and fade-out are multiplied, so a cloud ended halfway in fades from where it is
    // instead of jumping to full. With appearAt 2 and age 2.35, ease(0.5) gives 0.5.
    const double in = bubbles::ease((age - appearAt) / fadeInS);
    return endedAt ? in * (1 - bubbles::ease((age - *endedAt) / fadeOut)) : in;
}

double DreamBubble::rise() const
{
    return endedAt ? bubbles::ease((age - *endedAt) / fadeOut) : 0.0;
}

double DreamBubble::popAmount() const
{
    // Starts at 1 on the pop and falls linearly to 0, so 0.225 s later it is 0.5.
    return poppedAt ? 1 - unit((age - *poppedAt) / cloudPop) : 0.0;
}

bool DreamBubble::tappable() const
{
    // At this age the 0.7 s fade-in is half done.
    return !endedAt && !poppedAt && age >= appearAt + tapDelay;
}

double DreamBubble::bob() const
{
    return std::sin(twoPi * (age / bobPeriod + phase));
}

SnotBubble SnotBubble::roll(const std::function<double()>& next)
{
    SnotBubble bubble;
    bubble.growFor = 5 + 7 * next();
    const bool big = next() < 0.2;
    // Drawn before the size is chosen, so both branches use up the same number of draws. Big
    // bubbles peak from 0.85 to 1, the others from 0.38 to 0.7.
    const double r3 = next();
    bubble.peak = big ? 0.85 + 0.15 * r3 : 0.38 + 0.32 * r3;
    bubble.period = 3.4 + 2.2 * next();
    bubble.wobble = 0.1 + 0.1 * next();
    bubble.phase = next();
    bubble.burstAt = bubble.growFor + 4 + 22 * next();
    return bubble;
}

double SnotBubble::step(double dt)
{
    age += dt;
    return age;
}

double SnotBubble::pop()
{
    if (!poppedAt)
        poppedAt = age;
    return *poppedAt;
}

double SnotBubble::size() const
{
    if (poppedAt)
        return 0;
    const double swell = peak * bubbles::ease(age / growFor);
    // The wobble scales with the swell, so a tiny bubble barely moves. A full peak of 1 with
    // wobble 0.2 would reach 1.2, hence the clamp.
    return unit(swell * (1 + wobble * std::sin(twoPi * (age / period + phase))));
}

double SnotBubble::popAmount() const
{
    return poppedAt ? 1 - unit((age - *poppedAt) / snotPop) : 0.0;
}

bool SnotBubble::due() const
{
    // Only reports that the time has come; the bubble stays until pop is called.
    return !poppedAt && age >= burstAt;
}

namespace bubbles {

double ease(double x)
{
    return smoothstep(x);
}

double cloudUnit(double petSize)
{
    // The floor takes over for pets smaller than 80 points.
    return std::max(0.2 * petSize, 16.0);
}

std::vector<std::string> content(DreamKind kind, double r)
{
    auto glyphs = chatter::glyphsOf(dreams::dreamLine(kind, r));
    std::erase(glyphs, thoughtGlyph);
    if (glyphs.empty())
        glyphs.emplace_back(sleepGlyph);
    return glyphs;
}

void dreamCloud(const CloudPlacement& p, DreamCloud& cloud)
{
    const double u = p.unit;
    const double h = 1.7 * u;
    const double spacing = 1.22 * u;
    // This is half the width: two glyphs at unit 16 give (39.04 + 14.4) / 2 = 26.72.
    const double w = (spacing * p.glyphs + 0.9 * u) / 2;
    // The max keeps the upper limit from dropping below the lower one when the area is narrower
    // than the cloud, which is then pinned at the left margin.
    const double cx = clampTo(p.headX + p.sway * p.size * 0.16, w + margin, std::max(p.width - w - margin, w + margin));

    const double lift = u * (1.4 * p.rise + 0.9) - 0.08 * p.bob * u;
    double top = p.headTop - lift - h;
    // The cloud goes over the head if it fits there, with 0.3 units to spare for what sticks out,
    // and otherwise under the feet.
    const bool above = top - 0.3 * u >= margin;
    if (!above)
        top = p.feet + lift;
    // Points from the cloud towards the pet, with y down; the puffs and tail use it to mirror
    // themselves when the cloud sits below.
    const double d = above ? 1.0 : -1.0;
    const double bottom = top + h;
    const double cy = (top + bottom) / 2;

    const int k = 2 * p.glyphs + 6;
    const double rx = w - 0.18 * h;
    const double ry = 0.38 * h;
    cloud.puffs.clear();
    for (int i = 0; i < k; ++i) {
        const double a = twoPi * i / k - std::numbers::pi / 2;
        const bool odd = i % 2 == 1;
        // Puffs on the side away from the pet grow from 0.22 to 0.32 of the height. Odd ones are
        // smaller and pulse against the even ones as the cloud bobs.
        const double radius = h * (0.22 + 0.1 * std::max(-d * std::sin(a), 0.0)) * (odd ? 0.78 : 1.0)
            * (odd ? 1 - 0.05 * p.bob : 1 + 0.05 * p.bob);
        cloud.puffs.push_back({ QPointF(cx + rx * std::cos(a), cy + ry * std::sin(a)), radius });
    }

    cloud.unit = u;
    cloud.spacing = spacing;
    cloud.bodyHeight = h;
    cloud.above = above;
    cloud.core = QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry);
    cloud.centre = QPointF(cx, cy + 0.05 * h);
    cloud.body = QRectF(QPointF(cx - w, top - 0.2 * h), QPointF(cx + w, bottom));
    const double edge = above ? bottom : top;
    cloud.tail = { CloudCircle { QPointF(cx + 0.55 * (p.headX - cx), edge + 0.32 * d * u), 0.17 * u },
        CloudCircle { QPointF(cx + 0.85 * (p.headX - cx), edge + 0.68 * d * u), 0.1 * u } };
}

DreamCloud dreamCloud(const CloudPlacement& placement)
{
    DreamCloud cloud;
    dreamCloud(placement, cloud);
    return cloud;
}

EyeGesture snotReaction(double bond, double r)
{
    constexpr std::array<EyeGesture, 3> fond { EyeGesture::bashful, EyeGesture::cheeky, EyeGesture::content };
    constexpr std::array<EyeGesture, 3> cross { EyeGesture::grumpy, EyeGesture::sideEye, EyeGesture::bored };
    // Runs from 0.25 to 0.85, so neither division below can be by zero. The part of r left over is
    // stretched back to 0..1 for the pick: at bond 0.5, p is 0.55 and r 0.22 becomes 0.4.
    const double p = 0.25 + 0.6 * unit(bond);
    if (r < p)
        return chatter::pick(std::span<const EyeGesture>(fond), r / p);
    return chatter::pick(std::span<const EyeGesture>(cross), (r - p) / (1 - p));
}

EyeGesture dreamPopReaction(DreamKind kind, double bond, double r)
{
    const double b = unit(bond);
    switch (kind) {
    case DreamKind::happy:
    case DreamKind::flying:
        return r < 0.4 + 0.5 * b ? EyeGesture::content : EyeGesture::grumpy;
    case DreamKind::cuddle:
        return b >= 0.5 ? EyeGesture::loveStruck : EyeGesture::bashful;
    case DreamKind::nightmare:
        return r < 0.5 ? EyeGesture::content : EyeGesture::pleading;
    case DreamKind::sad:
    case DreamKind::melancholy:
        return EyeGesture::pleading;
    case DreamKind::snoring:
    case DreamKind::deep:
        return EyeGesture::sideEye;
    case DreamKind::sleepTalk:
        return EyeGesture::bashful;
    case DreamKind::chasing:
        return EyeGesture::confused;
    case DreamKind::eating:
        return r < 0.5 ? EyeGesture::curious : EyeGesture::scanSuspicious;
    case DreamKind::restless:
        return EyeGesture::bored;
    }
    return EyeGesture::content;
}

}

}
