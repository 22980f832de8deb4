/*
 * Moves values between a frame's named parts and the pose channels that hold them. reset comes
 * first in a frame, since it overwrites the live pose; the other setters then change single
 * channels on top.
 */
#include "pet/core/eye_drive.h"

namespace pemmo {

void EyeDrive::copyFrom(const EyeDrive& other)
{
    pose.copyFrom(other.pose);
    rest.copyFrom(other.rest);
    offset = other.offset;
    effect = other.effect;
    time = other.time;
    ambientIntensity = other.ambientIntensity;
    ambientEnergy = other.ambientEnergy;
    excitement = other.excitement;
    phase = other.phase;
    twirl = other.twirl;
}

// The lids go into the rest pose before it is copied, so both poses start with them. Effect, time,
// excitement and the other scalars carry over from the last frame.
void EyeDrive::reset(double restLid)
{
    rest.clear();
    setRestLid(restLid);
    pose.copyFrom(rest);
    offset = QPointF();
}

void EyeDrive::wish(Want want)
{
    pose.setMotif(Channel::wish, static_cast<std::int32_t>(want));
}

void EyeDrive::wear(FaceProp prop, double amount)
{
    if (prop == FaceProp::none)
        return;
    pose.wardrobe().add(static_cast<std::int32_t>(prop), amount);
}

void EyeDrive::setGazeOverride(QPointF gaze)
{
    pose.set(Channel::gazeX, gaze.x());
    pose.set(Channel::gazeY, gaze.y());
}

QPointF EyeDrive::bodyOffset() const
{
    return { pose[Channel::bodyOffsetX], pose[Channel::bodyOffsetY] };
}

void EyeDrive::setBodyOffset(QPointF value)
{
    pose.set(Channel::bodyOffsetX, value.x());
    pose.set(Channel::bodyOffsetY, value.y());
}

void EyeDrive::setRestLid(double v)
{
    rest.set(Channel::eyeCloseLeft, v);
    rest.set(Channel::eyeCloseRight, v);
}

}
