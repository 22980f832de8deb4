#pragma once

#include "pet/rig/part.h"

namespace pemmo {

// The props the pose's wardrobe says the pet wears: hats and a crown on the head, shades
// over the eyes, a headset, a bow below the face, a party blower and snot bubbles at the
// mouth, and keepsakes standing beside the body. Each eases in with its amount. Painted
// with the body, so props follow the face's scale and stretch but not the head tilt.
class PropsPart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] bool shows(const PartContext& context) const override;
};

}
