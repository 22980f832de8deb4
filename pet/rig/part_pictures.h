#pragma once

#include "pet/rig/part.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace pemmo {

// The pictures of one drawn pet's parts, kept from frame to frame, as a sprite engine keeps
// its sprites: a part that is made of sprites is drawn once into a picture at the device's
// scale, and each later frame lays that picture down through the sprite's new place, until
// its key changes or its scale on the device strays. A frame whose parts only move, turn
// and stretch then costs a few picture blends instead of their drawing. What a part draws
// is its own business: the cache only asks for its sprites. Painting only; not shared
// between threads.
class PartPictures {
public:
    // Whether sprites are laid down, or left out of the drawing (to see what the rest of
    // a drawing does).
    enum class Sprites : std::uint8_t { laid, left };

    explicit PartPictures(Sprites sprites = Sprites::laid)
        : m_sprites(sprites)
    {
    }

    // A picture is drawn again once its scale on the device strays further than this share.
    static constexpr double scaleSlack = 0.03;
    // Device pixels of room around a sprite's bounds, for anti-aliased edges.
    static constexpr int margin = 2;
    // A picture larger than this on either side is not kept: the sprite is drawn directly.
    static constexpr int largest = 4096;
    // Picture pixels per device pixel along each side: a picture laid down off its pixels
    // is resampled, and twice as fine it stays within a few levels of the direct drawing.
    static constexpr int oversample = 2;

    // Lays sprite `index` of `renderer` down on the context's canvas; draws its picture
    // first when there is none for its key and scale. A picture that would land wholly
    // outside the canvas's clip is not laid down.
    void lay(const PartContext& context, const PartRenderer& renderer, int index, const PartSprite& sprite);

    // Drops every picture, for settings that change what parts draw.
    void forget();
    // Pictures drawn so far.
    [[nodiscard]] std::int64_t drawn() const { return m_drawn; }

private:
    struct Picture {
        const PartRenderer* renderer = nullptr;
        int index = 0;
        bool valid = false;
        std::uint64_t key = 0;
        double scale = 0;
        double bend = 0;
        // From the sprite's own units to the picture's pixels.
        QTransform raster;
        // The picture only grows; `used` is the part of it drawn for the key.
        QImage image;
        QSize used;
    };

    Picture& pictureFor(const PartRenderer& renderer, int index);
    // Draws the sprite into its picture; false when it is too large to keep.
    bool draw(Picture& picture, const PartContext& context, const PartRenderer& renderer, int index,
        const PartSprite& sprite, const QTransform& toDevice, double scale);

    Sprites m_sprites;
    std::vector<Picture> m_pictures;
    Canvas m_canvas;
    std::int64_t m_drawn = 0;
};

}
