#include "pet/desk/painting/face_grid.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/face_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

// What the eyes draw from: amounts of none to all that move an edge across an eye, and
// factors of its size.
constexpr auto eyeAmounts = std::to_array<Channel>({ Channel::eyeCloseLeft, Channel::eyeCloseRight, Channel::eyeHood,
    Channel::eyeCaretLeft, Channel::eyeCaretRight });
constexpr auto eyeFactors = std::to_array<Channel>({ Channel::eyeWidthLeft, Channel::eyeWidthRight,
    Channel::eyeHeightLeft, Channel::eyeHeightRight, Channel::eyeSquash, Channel::pupilScale, Channel::irisScale });
// Amounts of the rest of the face, which reach about as far as its unit.
constexpr auto faceAmounts = std::to_array<Channel>(
    { Channel::eyeMotif, Channel::irisMotif, Channel::browAmount, Channel::mouthShape, Channel::blush, Channel::whiskerLift });
// Gazes and turns, in units and radians at the unit's reach.
constexpr auto faceOffsets = std::to_array<Channel>(
    { Channel::eyeTilt, Channel::gazeX, Channel::gazeY, Channel::gazeWeight, Channel::browAngle, Channel::headTilt });
// Where the body and the features stand, in units.
constexpr auto placeChannels = std::to_array<Channel>({ Channel::bodyOffsetX, Channel::bodyOffsetY,
    Channel::featureOffsetX, Channel::featureOffsetY });

// Steps of an amount that moves an edge across `reach` points. Both ends are kept exactly:
// a lid shut all the way draws shut.
double amountStep(double reach)
{
    return 1 / std::ceil(2 * reach / FaceGrid::stepPoints);
}

double onStep(double value, double step)
{
    if (!(step > 0) || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

}

void FaceGrid::fit(const FaceFrame& rest)
{
    m_steps = {};
    m_pupil = 0;
    const double unit = rest.unit;
    // A lid moves its edge across an eye's height; an eye's size moves its edge at its
    // radius, its lashes and glows twice as far at most.
    const double eye = rest.eyeRadius;
    if (!(unit > 0) || !std::isfinite(unit) || !(eye > 0) || !std::isfinite(eye))
        return;
    for (const Channel channel : eyeAmounts)
        m_steps[indexOf(channel)] = amountStep(eye);
    for (const Channel channel : eyeFactors)
        m_steps[indexOf(channel)] = stepPoints / std::min(2 * eye, rest.size.width() / 2);
    for (const Channel channel : faceAmounts)
        m_steps[indexOf(channel)] = amountStep(unit);
    for (const Channel channel : faceOffsets)
        m_steps[indexOf(channel)] = stepPoints / unit;
    for (const Channel channel : placeChannels)
        m_steps[indexOf(channel)] = placePoints / unit;
    m_pupil = stepPoints / unit;
}

void FaceGrid::snap(const EyeDrive& drive, EyeDrive& out) const
{
    out.copyFrom(drive);
    for (std::size_t i = 0; i < channelCount; ++i) {
        const double step = m_steps[i];
        if (!(step > 0))
            continue;
        const auto channel = static_cast<Channel>(i);
        // A scale steps about its rest at 1.
        const double rest = kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0;
        out.pose.set(channel, rest + onStep(drive.pose[channel] - rest, step));
    }
}

QPointF FaceGrid::snapPupil(QPointF pupil) const
{
    return { onStep(pupil.x(), m_pupil), onStep(pupil.y(), m_pupil) };
}

}
