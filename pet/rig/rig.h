#pragma once

#include "pet/rig/part.h"
#include "pet/rig/piece_key.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <span>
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

// One piece of a rig's drawing, drawn alone and kept as a picture: a part, or one sprite of
// a part made of sprites. Two frames with the same key draw the piece alike, within the
// steps the key was taken in: it folds in the piece's device transform and all else its
// drawing reads.
struct RigPiece {
    std::int16_t part = 0;
    // The sprite's index; none (-1) for the whole part.
    std::int16_t sprite = -1;
    std::uint64_t key = 0;
    // Device pixels the piece may draw on, where it tells; empty where it cannot.
    QRectF area;
    // Where the piece's drawing is laid from, device pixels. Where it `shifts`, its key
    // holds only where that lies within a pixel: the picture drawn for the key elsewhere
    // is the piece's drawing laid the whole pixels between the two places.
    QPointF origin;
    bool shifts = false;
    // Where the piece is one picture laid by a transform (PartSprite::picture), that
    // picture and `laid`, from its pixels to device pixels; the key then names the picture
    // alone, however it lies.
    const QImage* picture = nullptr;
    QTransform laid;
    // Where the piece is a sprite drawn alone in its own units (PartSprite::unplaced): its
    // picture is drawn at `bend` over `area` (the picture's own pixels), its own units taken
    // there by `ownToPicture` from the units the rig is drawn in, and laid by `laid` too.
    bool unplaced = false;
    double bend = 0;
    QTransform ownToPicture;
    // Whether that picture is averaged over each pixel it shows (PartSprite::ofPaths).
    bool averaged = false;

    // Whether the piece's picture is laid by `laid`, resampled.
    [[nodiscard]] bool laidByTransform() const { return picture != nullptr || unplaced; }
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

    // The most pieces a frame's drawing is made of.
    static constexpr int maxPieces = 64;
    // Writes the pieces a paint of the same frame on `canvas` is made of, in painting order,
    // to the front of `out`, painting nothing; their number. The background is no piece.
    [[nodiscard]] int pieces(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const PieceSteps& steps,
        std::span<RigPiece, maxPieces> out) const;
    // Paints one piece of that frame alone, as `paint` paints it among the others.
    void paintPiece(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const RigPiece& piece) const;

private:
    std::vector<Part> m_parts;
};

}
