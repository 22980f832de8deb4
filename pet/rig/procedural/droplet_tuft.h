#pragma once

#include "pet/rig/procedural/themed_geometry.h"

#include <QPainterPath>

namespace pemmo {

class Pose;

// A curl of water rising from the top of a droplet's body picture, like the twisted tip
// of a drop. It sways by itself, wider and quicker when excited, and leans with the head
// tilt and against the body's bob so that it trails the head.
class DropletTuft {
public:
    // The top edge of the body picture where the curl starts, in picture pixels.
    static constexpr double baseLine = 220;

    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

    // How far the tip is moved sideways, in picture pixels.
    [[nodiscard]] static double bend(const Pose& pose, double time, double phase, double excitement);
    // The curl's open outline for a bend; its base never moves.
    static void outline(double bend, QPainterPath& out);
    static void shade(double bend, QPainterPath& out);
    static void highlight(double bend, QPainterPath& out);

private:
    mutable QPainterPath m_outline;
    mutable QPainterPath m_shade;
    mutable QPainterPath m_highlight;
};
using DropletTuftPart = themed::FittedPart<DropletTuft>;

}
