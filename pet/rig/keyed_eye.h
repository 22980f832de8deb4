#pragma once

#include "pet/rig/face_reach.h"
#include "pet/rig/keyed_eye_specs.h"
#include "pet/rig/part.h"

#include <QPainterPath>

namespace pemmo {

// One eye of a keyed style: the spec's layers morphed for the pose, scaled, tilted and
// mirrored into place and painted in the settings' colours; squinting as the other eyes do.
class KeyedEyePart final : public PartRenderer {
public:
    KeyedEyePart(const KeyedEyeSpec& spec, bool left)
        : m_spec(spec)
        , m_left(left)
    {
    }

    [[nodiscard]] bool left() const { return m_left; }
    [[nodiscard]] PartLayer layer() const override { return PartLayer::features; }
    [[nodiscard]] ChannelSet channels() const override { return keyedEyeChannels(m_spec, m_left); }
    void paint(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override
    {
        return face_reach::eye(context, m_left);
    }

private:
    // The eye as its keys shape it; a squint squeezes it under a caret.
    void paintEye(const PartContext& context) const;

    const KeyedEyeSpec& m_spec;
    bool m_left;
    // Overwritten whole by every paint.
    mutable KeyShape m_morph;
    mutable QPainterPath m_path;
    mutable QPainterPath m_clip;
};

}
