#pragma once

#include "pet/rig/part.h"

#include <QSizeF>

#include <vector>

namespace pemmo {

struct EyeSceneParams;

// One frame of a pet as a drawing: an ordered list of parts, each painted by its renderer
// in the canvas layer it asks for. Later parts cover earlier ones. Immutable.
class Rig {
public:
    Rig() = default;
    explicit Rig(std::vector<Part> parts)
        : m_parts(std::move(parts))
    {
    }

    [[nodiscard]] const std::vector<Part>& parts() const { return m_parts; }
    // Every channel some part reads.
    [[nodiscard]] ChannelSet channels() const;

    // Draws the background and then every part for the frame of `params`. A canvas of no
    // width or height draws nothing.
    void paint(Canvas& canvas, QSizeF size, const EyeSceneParams& params) const;

private:
    std::vector<Part> m_parts;
};

}
