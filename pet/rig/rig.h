#pragma once

#include "pet/rig/part.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <vector>

namespace pemmo {

struct EyeSceneParams;

// Where one frame of a rig's sprites land on the device and what they show: enough to
// tell, without painting, whether that part of the next frame differs. A sprite that
// only turns or bends shows it in its corners.
struct RigLook {
    static constexpr int maxSprites = 24;
    struct Sprite {
        // Two opposite corners of its bounds, device pixels.
        QPointF first;
        QPointF last;
        std::uint64_t key = 0;
        // The device pixels it may cover, bent included.
        QRectF area;
    };
    std::array<Sprite, maxSprites> sprites {};
    int count = 0;
    // The channels that parts drawn directly read, and those that place every part.
    ChannelSet drawn;
    // Of those, the channels that only parts telling their reach read (the face's), and
    // where those parts may draw, device pixels: a change of these alone changes no pixel
    // beyond that area.
    ChannelSet face;
    QRectF faceArea;
    // Each part that tells its reach: the channels it reads, whether it is an eye (which
    // follows the pupils) and where it may draw, device pixels.
    struct Told {
        ChannelSet read;
        bool eye = false;
        QRectF area;
    };
    static constexpr int maxTold = 8;
    std::array<Told, maxTold> told {};
    int toldCount = 0;
    // Whether the eyes drawn directly tell their reach, so that the pupils they follow
    // change nothing beyond the face's area either.
    bool eyesTell = true;
};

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
    // Fills `out` with the sprites a paint of the same frame on `canvas` would lay down,
    // painting nothing.
    void look(Canvas& canvas, QSizeF size, const EyeSceneParams& params, RigLook& out) const;

private:
    std::vector<Part> m_parts;
};

}
