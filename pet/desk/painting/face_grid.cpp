#include "pet/desk/painting/face_grid.h"

#include "pet/core/eye_drive.h"

#include <cmath>

namespace pemmo {

namespace {

// What the face's parts draw from and how the features turn: nothing of the body's place,
// scale, stretch or limbs.
constexpr auto faceChannels = std::to_array<Channel>({ Channel::eyeCloseLeft, Channel::eyeCloseRight,
    Channel::eyeTilt, Channel::eyeHood, Channel::eyeWidthLeft, Channel::eyeWidthRight, Channel::eyeHeightLeft,
    Channel::eyeHeightRight, Channel::eyeSquash, Channel::eyeCaretLeft, Channel::eyeCaretRight, Channel::eyeMotif,
    Channel::irisMotif, Channel::pupilScale, Channel::irisScale, Channel::gazeX, Channel::gazeY, Channel::gazeWeight,
    Channel::browAmount, Channel::browAngle, Channel::mouthShape, Channel::blush, Channel::whiskerLift, Channel::headTilt });

// Where the body and the features stand.
constexpr auto placeChannels = std::to_array<Channel>({ Channel::bodyOffsetX, Channel::bodyOffsetY,
    Channel::featureOffsetX, Channel::featureOffsetY });

double onStep(double value, double step)
{
    if (!(step > 0) || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

}

void FaceGrid::fit(double unit, double size)
{
    m_steps = {};
    m_pupil = 0;
    if (!(unit > 0) || !(size > 0) || !std::isfinite(unit) || !std::isfinite(size))
        return;
    for (const Channel channel : faceChannels) {
        double step = 0;
        switch (kindOf(channel)) {
        case ChannelKind::offset:
            // Gazes and turns, in units and radians at the eyes' reach.
            step = stepPoints / unit;
            break;
        case ChannelKind::scale:
            // Factors, weighed as far out as the pet reaches.
            step = stepPoints / (size / 2);
            break;
        default:
            // Amounts of none to all that move an edge across an eye. Both ends are kept
            // exactly: a lid shut all the way draws shut.
            step = 1 / std::ceil(2 * unit / stepPoints);
            break;
        }
        m_steps[indexOf(channel)] = step;
    }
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
