#pragma once

#include "pet/core/channel.h"
#include "pet/rig/face_frame.h"

#include <QPointF>

namespace pemmo {

// The circle the plain body fills, which the procedural limbs grow from: its radius
// follows both the face size and the eye spacing, and it hangs a little below the face.
struct BodyCircle {
    // Face units the centre lies below the head centre.
    static constexpr double drop = 0.62;

    QPointF centre;
    double radius = 0.0;

    bool operator==(const BodyCircle&) const = default;

    [[nodiscard]] static BodyCircle of(const FaceFrame& frame)
    {
        return { frame.headCentre() + QPointF(0, drop * frame.unit), frame.bodyRadius };
    }
};

// Which way a side's limb reaches from the body's vertical: -1 for left, +1 for right.
constexpr double outwardSign(Side side)
{
    switch (side) {
    case Side::left:
        return -1.0;
    case Side::right:
        return 1.0;
    }
    return 1.0;
}

}
