#pragma once

#include "pet/core/ambient_effect.h"
#include "pet/core/face_prop.h"
#include "pet/core/mouth_shape.h"
#include "pet/core/pose.h"
#include "pet/core/want.h"

#include <QPointF>

namespace pemmo {

// What a face hands the rig for one frame: the live pose, the rest pose under it and the
// scalars that drive ambient effects and excitement. Its named accessors let the face
// model and the desk move single parts without knowing channel indexes; each reads or
// writes the live pose unless it says rest.
class EyeDrive {
public:
    EyeDrive() = default;
    EyeDrive(const EyeDrive&) = delete;
    EyeDrive& operator=(const EyeDrive&) = delete;

    // The live pose painted this frame.
    Pose pose;
    // Neutral values with the resting lids and mouth.
    Pose rest;
    // Offset handed to the rig's scene.
    QPointF offset;
    AmbientEffect effect = AmbientEffect::none;
    // Running time of the face, seconds.
    double time = 0.0;
    double ambientIntensity = 0.5;
    // On/off envelope of the ambient effect, 0..1.
    double ambientEnergy = 1.0;
    // Eased excitement, 0..1, and its running integral over time.
    double excitement = 0.0;
    double phase = 0.0;
    // The current twirl turn of an excited pet.
    double twirl = 0.0;

    // Becomes a copy of `other`, its poses and scalars.
    void copyFrom(const EyeDrive& other);
    // Starts a frame: the rest pose cleared with both lids at `restLid`, the live pose a
    // copy of it, no offset.
    void reset(double restLid);
    // Shows the want on the live pose's wish channel, leaving its amount alone.
    void wish(Want want);
    // Puts a prop on for this frame; nothing for no prop, dropped when four are worn.
    void wear(FaceProp prop, double amount);

    [[nodiscard]] double lidLeft() const { return pose[Channel::eyeCloseLeft]; }
    void setLidLeft(double v) { pose.set(Channel::eyeCloseLeft, v); }
    [[nodiscard]] double lidRight() const { return pose[Channel::eyeCloseRight]; }
    void setLidRight(double v) { pose.set(Channel::eyeCloseRight, v); }
    void setLidTilt(double v) { pose.set(Channel::eyeTilt, v); }
    void setLidShift(double v) { pose.set(Channel::eyeHood, v); }
    [[nodiscard]] double squash() const { return pose[Channel::eyeSquash]; }
    void setSquash(double v) { pose.set(Channel::eyeSquash, v); }
    [[nodiscard]] double pupilMul() const { return pose[Channel::pupilScale]; }
    void setPupilMul(double v) { pose.set(Channel::pupilScale, v); }
    void setGazeOverride(QPointF gaze);
    [[nodiscard]] double gazeWeight() const { return pose[Channel::gazeWeight]; }
    void setGazeWeight(double v) { pose.set(Channel::gazeWeight, v); }
    void setBrowAmount(double v) { pose.set(Channel::browAmount, v); }
    void setBrowAngle(double v) { pose.set(Channel::browAngle, v); }
    // Head tilt, radians.
    [[nodiscard]] double rotation() const { return pose[Channel::headTilt]; }
    void setRotation(double radians) { pose.set(Channel::headTilt, radians); }
    [[nodiscard]] QPointF bodyOffset() const;
    void setBodyOffset(QPointF value);
    void setStretch(double v) { pose.set(Channel::bodyStretch, v); }
    // Axis of the stretch, radians.
    void setStretchAngle(double radians) { pose.set(Channel::bodyStretchAxis, radians); }
    [[nodiscard]] double armLeft() const { return pose[Channel::armLeft]; }
    void setArmLeft(double v) { pose.set(Channel::armLeft, v); }
    [[nodiscard]] double armRight() const { return pose[Channel::armRight]; }
    void setArmRight(double v) { pose.set(Channel::armRight, v); }
    [[nodiscard]] double legLeft() const { return pose[Channel::legLeft]; }
    void setLegLeft(double v) { pose.set(Channel::legLeft, v); }
    [[nodiscard]] double legRight() const { return pose[Channel::legRight]; }
    void setLegRight(double v) { pose.set(Channel::legRight, v); }
    [[nodiscard]] double earLeft() const { return pose[Channel::earLeft]; }
    void setEarLeft(double v) { pose.set(Channel::earLeft, v); }
    [[nodiscard]] double earRight() const { return pose[Channel::earRight]; }
    void setEarRight(double v) { pose.set(Channel::earRight, v); }
    [[nodiscard]] double tail() const { return pose[Channel::tail]; }
    void setTail(double v) { pose.set(Channel::tail, v); }
    void setEmoteSeed(double v) { pose.set(Channel::emoteSeed, v); }
    [[nodiscard]] double wishAmount() const { return pose[Channel::wish]; }
    // Rest pose: both lids.
    void setRestLid(double v);
    // Rest pose: the mouth shown at rest.
    void setRestMouth(MouthShape shape) { rest.setMotif(Channel::mouthShape, static_cast<std::int32_t>(shape)); }
};

}
