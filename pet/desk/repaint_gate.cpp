#include "pet/desk/repaint_gate.h"

#include "pet/core/pose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <tuple>
#include <utility>

namespace pemmo {

namespace {

// No threshold is finer than this.
constexpr double finest = 0.0015;

// A stretch along an axis is the same as along the opposite one, and no stretch has an
// axis: weighed as one amount turned by twice the axis, an axis that flips half a turn or
// turns a body that is not stretched changes nothing. The values weighed in place of the
// stretch and of its axis.
std::pair<double, double> stretchWeighed(const Pose& pose)
{
    const double stretch = pose[Channel::bodyStretch];
    const double twice = 2 * pose[Channel::bodyStretchAxis];
    return { stretch * std::cos(twice), stretch * std::sin(twice) };
}

// A sprite's first and last corners from the pet's place.
std::array<double, 4> cornersFrom(const RigLook::Sprite& sprite, QPointF place)
{
    return { sprite.first.x() - place.x(), sprite.first.y() - place.y(), sprite.last.x() - place.x(),
        sprite.last.y() - place.y() };
}

}

RepaintGate::RepaintGate()
    : m_face(channelCount + pupilValues + placeValues)
    , m_sprites(cornerValues * RigLook::maxSprites)
{
    m_sprites.limit([](std::size_t) { return spritePoints; });
    limitPlace();
}

// The points a channel moves the drawing by per unit: an offset moves an eye by its radius
// r, a level sweeps its height of two radii, a scale grows the pet by half its size.
RepaintGate::Limits RepaintGate::limitsFor(double size, double eyeRadius)
{
    const double r = eyeRadius > 0 ? eyeRadius : 1.0;
    const double scale = std::max(finest, channelPoints / (size > 0 ? size / 2 : 1.0));
    Limits limits;
    for (std::size_t i = 0; i < channelCount; ++i) {
        switch (kindOf(static_cast<Channel>(i))) {
        case ChannelKind::offset:
            limits.channels[i] = std::max(finest, channelPoints / r);
            break;
        case ChannelKind::level:
        case ChannelKind::motif:
            limits.channels[i] = std::max(finest, channelPoints / (2 * r));
            break;
        case ChannelKind::scale:
        case ChannelKind::toggle:
        case ChannelKind::wardrobe:
            limits.channels[i] = scale;
            break;
        }
    }
    // The stretch and its axis are weighed together (see `stretchWeighed`), both as the stretch, which
    // moves the body's outline, half the pet's size from its centre, by as much: weighed by
    // the eyes' radius, a squash settling back left the outline it had a few points away.
    limits.channels[indexOf(Channel::bodyStretch)] = scale;
    limits.channels[indexOf(Channel::bodyStretchAxis)] = scale;
    limits.pupil = std::max(finest, channelPoints / r);
    return limits;
}

void RepaintGate::fit(double size, double eyeRadius)
{
    const Limits limits = limitsFor(size, eyeRadius);
    m_channelLimits = limits.channels;
    m_pupilLimit = limits.pupil;
    m_face.limit([&](std::size_t i) { return i < channelCount ? m_channelLimits[i] : m_pupilLimit; });
    m_size = size > 0 && std::isfinite(size) ? size : 0;
    limitPlace();
}

void RepaintGate::setPixelRatio(double ratio)
{
    m_pixelRatio = std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
    limitPlace();
}

// A device pixel for the place; for the turn, the angle that moves the square's corners by
// one.
void RepaintGate::limitPlace()
{
    const double pixel = 1.0 / m_pixelRatio;
    const std::size_t at = channelCount + pupilValues;
    m_face.limit(at, pixel);
    m_face.limit(at + 1, pixel);
    const double corner = m_size > 0 ? m_size / std::numbers::sqrt2 : 1.0;
    m_face.limit(at + 2, std::max(finest, pixel / corner * 180 / std::numbers::pi));
}

RepaintGate::Decision RepaintGate::decide(const Pose& pose, QPointF pupilLeft, QPointF pupilRight,
    const RigLook& look, double dt, QPointF place, double tiltDeg, bool asleep)
{
    // A channel that only moves sprites shows in their corners: only what parts drawn
    // directly read is weighed as a channel.
    for (std::size_t i = 0; i < channelCount; ++i)
        m_face.limit(i, look.drawn.test(i) ? m_channelLimits[i] : std::numeric_limits<double>::infinity());
    pose.readInto(m_face.now());
    std::tie(m_face.now()[indexOf(Channel::bodyStretch)], m_face.now()[indexOf(Channel::bodyStretchAxis)])
        = stretchWeighed(pose);
    const std::span<double> pupils = m_face.now().subspan(channelCount, pupilValues);
    pupils[0] = pupilLeft.x();
    pupils[1] = pupilLeft.y();
    pupils[2] = pupilRight.x();
    pupils[3] = pupilRight.y();
    const std::span<double> placed = m_face.now().subspan(channelCount + pupilValues, placeValues);
    placed[0] = place.x();
    placed[1] = place.y();
    placed[2] = tiltDeg;
    const std::span<double> corners = m_sprites.now();
    std::fill(corners.begin(), corners.end(), 0.0);
    for (int i = 0; i < look.count; ++i) {
        const std::array<double, cornerValues> these = cornersFrom(look.sprites[static_cast<std::size_t>(i)], place);
        std::copy(these.begin(), these.end(), corners.begin() + cornerValues * static_cast<std::size_t>(i));
    }
    m_look = look;
    m_place = place;
    const double scale = asleep ? asleepScale : 1.0;
    m_face.setScale(scale);
    m_sprites.setScale(scale);

    m_motifs = pose.motifs();
    const std::uint64_t key = wholeMotifs(pose, look);
    m_key = key;
    const Due due = weigh(look, key, dt);
    m_sprites.step(dt);
    const auto count = static_cast<std::size_t>(look.count);
    if (due == Due::whole) {
        bool spritesStill = m_placeAlone;
        for (std::size_t i = 0; i < count && spritesStill; ++i)
            spritesStill = !spriteMoved(look, i, 1.0);
        if (spritesStill)
            return { .whole = true, .placeAlone = true };
        m_face.showAll(key);
        showMotifs();
        return { .whole = true };
    }
    Decision decision;
    if (due == Due::face) {
        decision.face = true;
        decision.faceArea = repaintFace(look);
        decision.area = decision.faceArea;
    }
    // The parts of a pet mostly move together (its breathing carries ears, tail and paws
    // along), each sprite crossing its limit a little after another: once one is painted
    // again, those more than halfway there are painted with it, rather than each waking
    // the pet on its own a moment later.
    bool any = false;
    for (std::size_t i = 0; i < count && !any; ++i)
        any = spriteMoved(look, i, 1.0);
    if (!any)
        return decision;
    for (std::size_t i = 0; i < count; ++i) {
        if (!spriteMoved(look, i, companionShare))
            continue;
        RigLook::Sprite& shown = m_shown[i];
        decision.spriteArea |= shown.area | look.sprites[i].area;
        shown = look.sprites[i];
        for (std::size_t v = cornerValues * i; v < cornerValues * (i + 1); ++v)
            m_sprites.show(v);
    }
    decision.area |= decision.spriteArea;
    return decision;
}

bool RepaintGate::spriteMoved(const RigLook& look, std::size_t i, double share) const
{
    if (look.sprites[i].key != m_shown[i].key)
        return true;
    for (std::size_t v = cornerValues * i; v < cornerValues * (i + 1); ++v) {
        if (m_sprites.beyond(v, share))
            return true;
    }
    return false;
}

std::uint64_t RepaintGate::wholeMotifs(const Pose& pose, const RigLook& look)
{
    // Every face channel weighs in as one mark alike, so that only a change of which
    // channels those are, and not of their motifs, changes the fingerprint.
    constexpr std::uint64_t faceMark = ~std::uint64_t { 0 };
    SpriteKey key;
    for (std::size_t i = 0; i < channelCount; ++i)
        key.add(look.face.test(i) ? faceMark : static_cast<std::uint64_t>(static_cast<std::uint32_t>(pose.motifs()[i])));
    return key.value();
}

bool RepaintGate::changed(std::size_t i) const
{
    return m_face.beyond(i) || (i < channelCount && m_motifs[i] != m_shownMotifs[i]);
}

bool RepaintGate::ofFace(std::size_t i, const RigLook& look)
{
    if (i < channelCount)
        return look.face.test(i);
    return i < channelCount + pupilValues && look.eyesTell;
}

bool RepaintGate::readBy(std::size_t i, const RigLook::Told& told)
{
    if (i < channelCount)
        return told.read.test(i);
    return told.eye;
}

QRectF RepaintGate::repaintFace(const RigLook& look)
{
    QRectF area;
    const std::size_t values = m_face.now().size();
    const auto toldCount = static_cast<std::size_t>(look.toldCount);
    std::array<bool, RigLook::maxTold> repainted {};
    for (std::size_t t = 0; t < toldCount; ++t) {
        const RigLook::Told& told = look.told[t];
        for (std::size_t i = 0; i < values && !repainted[t]; ++i)
            repainted[t] = ofFace(i, look) && readBy(i, told) && changed(i);
        if (repainted[t])
            area |= m_shownTold[t] | told.area;
    }
    // An eye is drawn from pictures that a clip through it samples differently (its glow), so
    // an area that reaches into one, as an emote beside it may, grows to hold all of it.
    for (bool grew = !area.isEmpty(); grew;) {
        grew = false;
        for (std::size_t t = 0; t < toldCount; ++t) {
            const QRectF eye = m_shownTold[t] | look.told[t].area;
            if (look.told[t].eye && !repainted[t] && area.intersects(eye)) {
                area |= eye;
                repainted[t] = true;
                grew = true;
            }
        }
    }
    for (std::size_t t = 0; t < toldCount; ++t) {
        if (repainted[t])
            m_shownTold[t] = look.told[t].area;
    }
    // A value counts as shown once every part that reads it is painted as it is now, changed
    // or not, so that it does not wake the pet on its own a moment later.
    for (std::size_t i = 0; i < values; ++i) {
        if (!ofFace(i, look))
            continue;
        bool read = false;
        bool shown = true;
        for (std::size_t t = 0; t < toldCount && shown; ++t) {
            if (readBy(i, look.told[t])) {
                read = true;
                shown = repainted[t];
            }
        }
        if (!read || !shown)
            continue;
        m_face.show(i);
        if (i < channelCount)
            m_shownMotifs[i] = m_motifs[i];
    }
    return area;
}

RepaintGate::Due RepaintGate::weigh(const RigLook& look, std::uint64_t key, double dt)
{
    m_face.step(dt);
    const bool anew = m_face.keyChanged(key) || look.count != m_shownCount || look.toldCount != m_shownToldCount;
    Due due = anew ? Due::whole : Due::nothing;
    const std::size_t placeAt = channelCount + pupilValues;
    bool placed = false;
    bool other = anew;
    for (std::size_t i = 0; i < m_face.now().size(); ++i) {
        if (!changed(i))
            continue;
        const bool place = i == placeAt || i == placeAt + 1;
        placed = placed || place;
        other = other || !place;
        if (due != Due::whole)
            due = ofFace(i, look) ? Due::face : Due::whole;
    }
    m_placeAlone = placed && !other;
    return due;
}

void RepaintGate::shownWhole()
{
    m_face.showAll(m_key);
    showMotifs();
    for (std::size_t t = 0; t < RigLook::maxTold; ++t)
        m_shownTold[t] = m_look.told[t].area;
    m_shownToldCount = m_look.toldCount;
    std::copy(m_look.sprites.begin(), m_look.sprites.end(), m_shown.begin());
    m_shownCount = m_look.count;
    for (std::size_t v = 0; v < cornerValues * RigLook::maxSprites; ++v)
        m_sprites.show(v);
}

void RepaintGate::shownPlace()
{
    const std::size_t at = channelCount + pupilValues;
    m_face.show(at);
    m_face.show(at + 1);
}

void RepaintGate::driftInto(const Pose& back, std::span<double> out) const
{
    const std::span<const double> speeds = m_face.speeds();
    const std::span<const double> now = m_face.now();
    const double step = m_face.stepS();
    std::fill(out.begin(), out.end(), 0.0);
    if (!(step > 0))
        return;
    for (std::size_t i = 0; i < std::min({ out.size(), channelCount, speeds.size() }); ++i) {
        // A motif, a switch or a seed jumps: how fast it moved says nothing of where it goes.
        const ChannelKind kind = kindOf(static_cast<Channel>(i));
        if (kind != ChannelKind::level && kind != ChannelKind::offset && kind != ChannelKind::scale)
            continue;
        const double drift = speeds[i] - (now[i] - back[static_cast<Channel>(i)]) / step;
        out[i] = std::isfinite(drift) ? drift : 0.0;
    }
    out[indexOf(Channel::bodyStretch)] = 0;
    out[indexOf(Channel::bodyStretchAxis)] = 0;
}

bool RepaintGate::beyond(const Ahead& ahead) const
{
    const RigLook& look = ahead.look;
    if (look.count != m_shownCount)
        return true;
    const double scale = m_face.scale();
    const std::span<const double> shownValues = m_face.shown();
    const std::span<const double> valueLimits = m_face.limits();
    const std::size_t stretchAt = indexOf(Channel::bodyStretch);
    const std::size_t axisAt = indexOf(Channel::bodyStretchAxis);
    const auto [stretch, axis] = stretchWeighed(ahead.pose);
    for (std::size_t i = 0; i < channelCount; ++i) {
        if (!std::isfinite(valueLimits[i]))
            continue;
        const double value = i == stretchAt ? stretch : i == axisAt ? axis : ahead.pose[static_cast<Channel>(i)];
        if (std::abs(value - shownValues[i]) > valueLimits[i] * scale)
            return true;
    }
    const std::array<double, pupilValues> pupils { ahead.pupilLeft.x(), ahead.pupilLeft.y(), ahead.pupilRight.x(),
        ahead.pupilRight.y() };
    for (std::size_t i = 0; i < pupilValues; ++i) {
        const std::size_t v = channelCount + i;
        if (std::abs(pupils[i] - shownValues[v]) > valueLimits[v] * scale)
            return true;
    }
    const std::span<const double> shown = m_sprites.shown();
    const std::span<const double> limits = m_sprites.limits();
    const double spriteScale = m_sprites.scale();
    for (std::size_t i = 0; i < static_cast<std::size_t>(look.count); ++i) {
        const RigLook::Sprite& sprite = look.sprites[i];
        if (sprite.key != m_shown[i].key)
            return true;
        const std::array<double, cornerValues> corners = cornersFrom(sprite, m_place);
        for (std::size_t c = 0; c < cornerValues; ++c) {
            const std::size_t v = cornerValues * i + c;
            if (std::abs(corners[c] - shown[v]) > limits[v] * spriteScale)
                return true;
        }
    }
    return false;
}

double RepaintGate::dueInS(double longest) const
{
    return std::min(m_face.dueInS(longest), m_sprites.dueInS(longest));
}

}
