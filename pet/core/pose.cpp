/*
 * Stores one frame of a face in arrays indexed by channel and smooths the change from one frame to
 * the next. A pose starts from its neutral values, is altered by the mixing methods, and is then
 * handed to PoseEase::apply, which overwrites it with the eased result. PoseEase remembers what it
 * last put out rather than what it was asked for, so one instance has to follow one face, frame
 * after frame.
 */
#include "pet/core/pose.h"

#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr auto neutralValues = [] {
    std::array<double, channelCount> values {};
    for (const Channel channel : allChannels)
        values[indexOf(channel)] = kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0;
    return values;
}();

constexpr bool eased(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::level:
    case ChannelKind::offset:
    case ChannelKind::scale:
    case ChannelKind::motif:
        return true;
    case ChannelKind::toggle:
    case ChannelKind::wardrobe:
        return false;
    }
    return false;
}

}

bool Wardrobe::add(std::int32_t prop, double amount)
{
    if (m_count >= capacity)
        return false;
    const auto at = static_cast<std::size_t>(m_count);
    m_props[at] = prop;
    m_amounts[at] = amount;
    ++m_count;
    return true;
}

void Wardrobe::copyFrom(const Wardrobe& other)
{
    m_props = other.m_props;
    m_amounts = other.m_amounts;
    m_count = other.m_count;
}

void Pose::clear()
{
    m_values = neutralValues;
    m_motifs.fill(noMotif);
    m_wardrobe.clear();
}

void Pose::copyFrom(const Pose& other)
{
    m_values = other.m_values;
    m_motifs = other.m_motifs;
    m_wardrobe.copyFrom(other.m_wardrobe);
}

void Pose::atLeast(Channel channel, double value)
{
    double& v = m_values[indexOf(channel)];
    v = std::max(v, value);
}

void Pose::atMost(Channel channel, double value)
{
    double& v = m_values[indexOf(channel)];
    v = std::min(v, value);
}

void Pose::lower(Channel channel, double amount)
{
    double& v = m_values[indexOf(channel)];
    v = std::max(0.0, v - amount);
}

void Pose::merge(Channel channel, double amount)
{
    double& v = m_values[indexOf(channel)];
    // From 0.6, merging 0.4 leaves 0.6, merging 0.9 gives 0.9 and merging -0.2 gives 0.4. Unlike
    // `lower`, the negative branch has no floor, so the value can drop below 0.
    v = amount >= 0 ? std::max(v, amount) : v + amount;
}

void Pose::show(Channel channel, std::int32_t motifId, double amount)
{
    m_motifs[indexOf(channel)] = motifId;
    m_values[indexOf(channel)] = amount;
}

std::uint64_t Pose::motifSum() const
{
    std::uint64_t h = 0;
    for (const std::int32_t id : m_motifs)
        h = h * 31 + static_cast<std::uint64_t>(static_cast<std::int64_t>(id));
    return h;
}

void Pose::readInto(std::span<double> out) const
{
    const std::size_t n = std::min(out.size(), m_values.size());
    std::copy_n(m_values.begin(), n, out.begin());
}

void PoseEase::apply(Pose& pose, bool restart, double dt)
{
    // The share of a fade this frame uses up: 0.055 s takes 0.25 off `m_left`.
    const double step = std::max(0.0, finiteOr(dt, 0.0)) / fadeSeconds;
    // Before the first frame the last values are mere zeros that nobody saw, so no fade may start
    // from them.
    const bool mayStart = m_primed && restart;
    for (const Channel channel : allChannels) {
        const ChannelKind kind = kindOf(channel);
        if (!eased(kind))
            continue;
        const std::size_t i = indexOf(channel);
        const double live = pose[channel];
        const std::int32_t motif = pose.motif(channel);

        if (mayStart) {
            // A motif fade only when the old motif was still to be seen.
            const bool motifFade = kind == ChannelKind::motif && motif != m_lastMotifs[i] && m_lastValues[i] > jump;
            if (motifFade || std::abs(live - m_lastValues[i]) > jump) {
                // The start is the eased value last put out, so a restart in the middle of a fade
                // goes on from what was showing, without a snap.
                m_fromValues[i] = m_lastValues[i];
                m_fadeMotifs[i] = motifFade ? m_lastMotifs[i] : Pose::noMotif;
                m_left[i] = 1.0;
            }
        }

        if (m_left[i] > 0) {
            m_left[i] = clampTo(m_left[i] - step, 0.0, 1.0);
            const double o = m_left[i];
            if (m_fadeMotifs[i] == Pose::noMotif) {
                // The live value is read afresh each frame, so the fade closes in on a moving
                // target and ends exactly on it.
                pose.set(channel, live + (m_fromValues[i] - live) * smoothstep(o));
            } else if (o > 0.5) {
                // First half: the old motif shrinks to nothing.
                pose.show(channel, m_fadeMotifs[i], m_fromValues[i] * smoothstep(2 * (o - 0.5)));
            } else {
                // Second half: the new motif grows to its live amount.
                pose.set(channel, live * (1 - smoothstep(2 * o)));
            }
        }

        // Taken after easing. In the first half of a motif fade this is still the old motif at its
        // shrunken amount, which is what a new restart must fade from.
        m_lastValues[i] = pose[channel];
        m_lastMotifs[i] = pose.motif(channel);
    }
    m_primed = true;
}

}
