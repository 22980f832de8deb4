#pragma once

#include "pet/rig/mouth_painter.h"
#include "pet/rig/part.h"

#include <QPointF>

namespace pemmo {

// The mouth: the rest pose's (or the style's) mouth blended toward the live pose's,
// inked readably on the face.
class MouthPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::features; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override;

private:
    // Scratch paths only; what it draws depends on the context alone.
    mutable MouthPainter m_painter;
};

// Where the mouth's centre lies: below the eyes by the style's eye aspect, or at the
// body picture's mouth anchor, carried along with the features.
[[nodiscard]] QPointF mouthAnchor(const FaceFrame& frame, const EyeStyleSpec& spec);

}
