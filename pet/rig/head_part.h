#pragma once

#include "pet/rig/part.h"

#include <QPainterPath>

namespace pemmo {

// The plain body: the style's body outline filled in the face colour, a little below the
// face, so the features sit on it.
class HeadPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;

private:
    // Scratch only: the outline is rebuilt from the context every frame.
    mutable QPainterPath m_outline;
};

}
