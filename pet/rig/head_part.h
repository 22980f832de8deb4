#pragma once

#include "pet/rig/body_details.h"
#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <QPainterPath>

namespace pemmo {

// The plain body: the style's body outline in the face colour, lit from the upper left and
// outlined, with the cue its style carries, a little below the face, so the features sit on it.
class HeadPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;

private:
    // Scratch only: the outline is rebuilt from the context every frame.
    mutable QPainterPath m_outline;
    PlainBody m_body;
    BodyDetails m_details;
};

}
