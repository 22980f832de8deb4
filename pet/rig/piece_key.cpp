#include "pet/rig/piece_key.h"

#include "pet/core/pose.h"
#include "pet/rig/face_frame.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pemmo {

PieceKey& PieceKey::add(double value, double step)
{
    if (!(step > 0) || !std::isfinite(value) || !std::isfinite(value / step))
        return add(std::bit_cast<std::uint64_t>(value + 0.0));
    // Nothing and a little are told apart, as drawings often are: a lid closed by a hair
    // draws its edge, one not closed at all draws none.
    const std::uint64_t sign = value > 0 ? 1 : (value < 0 ? 2 : 0);
    return add(static_cast<std::uint64_t>(std::llround(value / step)) * 4 + sign);
}

PieceKey& PieceKey::addLinear(const QTransform& toDevice)
{
    const double turn = m_steps.reachPx > 0 ? m_steps.pixel / m_steps.reachPx : 0.0;
    add(toDevice.m11(), turn).add(toDevice.m12(), turn).add(toDevice.m21(), turn).add(toDevice.m22(), turn);
    // A perspective part never comes from the canvas; kept exactly all the same.
    return add(toDevice.m13(), 0.0).add(toDevice.m23(), 0.0);
}

PieceKey& PieceKey::addPhase(QPointF device)
{
    if (!(m_steps.pixel > 0) || !std::isfinite(device.x()) || !std::isfinite(device.y()))
        return add(device, 0.0);
    // A step that reaches the next pixel is the first step of it.
    const auto steps = std::max<std::int64_t>(1, std::llround(1 / m_steps.pixel));
    for (const double at : { device.x(), device.y() }) {
        const std::int64_t step = std::llround((at - std::floor(at)) / m_steps.pixel) % steps;
        add(static_cast<std::uint64_t>(step));
    }
    return *this;
}

PieceKey& PieceKey::add(const FaceFrame& frame, double pixelsPerUnit)
{
    const double step = pixelsPerUnit > 0 ? m_steps.pixel / pixelsPerUnit : 0.0;
    return add(frame.centre, step).add(frame.bodyOffset, step).add(frame.featureOffset, step);
}

PieceKey& PieceKey::add(const Pose& pose, const ChannelSet& channels)
{
    for (std::size_t i = 0; i < channelCount; ++i) {
        if (!channels.test(i))
            continue;
        const auto channel = static_cast<Channel>(i);
        const double value = pose[channel];
        add(value, m_steps.channels[i]);
        // Painters leave out an amount below a thousandth, or below a hundredth: a lid closed
        // by less draws no edge. A step across either is a step of its own.
        const ChannelKind kind = kindOf(channel);
        if (kind == ChannelKind::level || kind == ChannelKind::motif)
            add(static_cast<std::uint64_t>((std::abs(value) > 0.001 ? 1 : 0) + (std::abs(value) > 0.01 ? 2 : 0)));
        add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(pose.motif(channel))));
    }
    if (channels.test(indexOf(Channel::props))) {
        const Wardrobe& worn = pose.wardrobe();
        add(static_cast<std::uint64_t>(worn.count()));
        for (int i = 0; i < worn.count(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(worn.props()[at])));
            add(worn.amounts()[at], m_steps.channels[indexOf(Channel::props)]);
        }
    }
    return *this;
}

}
