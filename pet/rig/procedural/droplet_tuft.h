#pragma once

#include "pet/rig/part.h"
#include "pet/style_parts.h"

#include <QPainterPath>

namespace pemmo {

class Pose;

// A curl of water rising from the top of a droplet's body picture, like the twisted tip
// of a drop. It sways by itself, wider and quicker when excited, and leans with the head
// tilt and against the body's bob so that it trails the head.
class DropletTuftPart final : public PartRenderer {
public:
    // The top edge of the body picture where the curl starts, in picture pixels.
    static constexpr double baseLine = 220;

    explicit DropletTuftPart(const TextureSpec& texture)
        : m_texture(texture)
    {
    }
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;

    // How far the tip is moved sideways, in picture pixels.
    [[nodiscard]] static double bend(const Pose& pose, double time, double phase, double excitement);
    // The curl's open outline for a bend; its base never moves.
    static void outline(double bend, QPainterPath& out);
    static void shade(double bend, QPainterPath& out);
    static void highlight(double bend, QPainterPath& out);

private:
    TextureSpec m_texture;
    mutable QPainterPath m_outline;
    mutable QPainterPath m_shade;
    mutable QPainterPath m_highlight;
};

}
