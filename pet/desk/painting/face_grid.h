#pragma once

#include "pet/core/channel.h"

#include <QPointF>

#include <array>

namespace pemmo {

class EyeDrive;
struct FaceFrame;

// The face as the desk shows it: its lids, squash, pupils and the like each in steps that
// move the drawing by half a point, finer than the desk repaints for, and the body and the
// features standing on whole points, as the pet stands on whole pixels. A face that comes
// back to where it was (a blink, a breath, a glance) is then the very drawing it was, so
// the pictures of it kept before stand for it again.
class FaceGrid {
public:
    // How far one step of the face moves its drawing, and one of a place, points.
    static constexpr double stepPoints = 0.5;
    static constexpr double placePoints = 1;

    // The steps for a pet whose face lies at rest as `rest` lays it out, points.
    void fit(const FaceFrame& rest);
    // `drive` with the face's values in their steps, written to `out`.
    void snap(const EyeDrive& drive, EyeDrive& out) const;
    // A pupil's offset (eye radii) in its step.
    [[nodiscard]] QPointF snapPupil(QPointF pupil) const;
    // The step of a channel; none (zero) for one left as it is.
    [[nodiscard]] double step(Channel channel) const { return m_steps[indexOf(channel)]; }

private:
    // Of each channel the face reads; none (zero) for the others, which stay as they are.
    std::array<double, channelCount> m_steps {};
    double m_pupil = 0;
};

}
