#pragma once

#include "pet/rig/part.h"
#include "toolkit/gradient.h"

namespace pemmo {

// A soft white glow over the whole body, as strong as the pose's flash channel.
class FlashPart final : public PartRenderer {
public:
    FlashPart();

    [[nodiscard]] PartLayer layer() const override { return PartLayer::scene; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] bool shows(const PartContext& context) const override;

private:
    // The glow on a disc of radius 1 about the origin, built once; each frame places it.
    Gradient m_glow;
};

}
