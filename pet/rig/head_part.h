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
    // A frog's eye bumps follow its eyes in steps that move them by at most this many
    // device pixels.
    static constexpr double bumpStepPx = 0.125;

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;
    [[nodiscard]] bool shows(const PartContext& context) const override;
    // One sprite about the body's centre, drawn alone: a squash, a stretch or a sway of the
    // body lays the picture drawn once instead of drawing the body again. None for a body
    // whose outline waves by itself, which is drawn where it lies.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    // Where the body's ink reaches about its centre, in body radii, outline and cue
    // together (a frog's eye bumps aside).
    [[nodiscard]] QRectF reachInRadii(const EyeStyleSpec& spec) const;

    // Scratch only: the outline is rebuilt from the context every frame.
    mutable QPainterPath m_outline;
    // The outline's reach of the last style asked for, in radii.
    mutable const EyeStyleSpec* m_reachOf = nullptr;
    mutable QRectF m_reach;
    PlainBody m_body;
    BodyDetails m_details;
};

}
