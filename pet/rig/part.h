#pragma once

#include "pet/core/channel.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/scene.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QImage;

namespace pemmo {

class Canvas;
class Pose;
struct EyeConfig;
struct EyeStyleSpec;

// The slot a part fills in a rig; compared only for identity.
enum class PartKind : std::uint8_t {
    weatherBehind,
    head,
    brows,
    blush,
    whiskers,
    eyeLeft,
    eyeRight,
    mouth,
    props,
    weatherFront,
    emote,
    wish,
    flash,
    pieces,
    piecesFront,
    feet,
    hands,
    ears,
    tail,
    legs,
    arms,
};

// The three nested canvas layers, outermost first: the plain canvas, the body transform
// (face scale and squash-and-stretch) on it, and the head tilt on that.
enum class PartLayer : std::uint8_t { scene, body, features };

// What every renderer gets for one frame. Everything is borrowed from the paint call.
struct PartContext {
    Canvas& canvas;
    FaceFrame frame;
    const EyeConfig& config;
    const EyeStyleSpec& spec;
    // The live pose and the rest pose under it.
    const Pose& pose;
    const Pose& basePose;
    Scene scene;
    QPointF gazeLeft;
    QPointF gazeRight;
    bool paintBackground = false;
};

// One picture of a part's drawing that may be drawn once and laid down again: the part's
// own drawing, which changes only with `key`, set on the part's layer by `place`. A part
// whose drawing moves, turns or stretches from frame to frame puts that in `place`, and
// everything else its pixels depend on (size, colours, pictures, a bend) in `key`.
struct PartSprite {
    // From the sprite's own units to the canvas units of the part's layer.
    QTransform place;
    // Where the own drawing lies, own units, or roughly (see PartRenderer::spriteBounds).
    QRectF bounds;
    std::uint64_t key = 0;
    // A bend (radians) that a picture drawn at another bend may follow by turning about
    // the own origin, while the two differ by at most `bendSlack`: a limb that bends from
    // its root, whose far end moves most.
    double bend = 0;
    double bendSlack = 0;
    // Where the whole drawing is this picture laid over `bounds` (own units), sampled
    // bilinearly and clipped by nothing, unbent: it may then be laid by any transform
    // without being drawn again. None where the sprite draws otherwise.
    const QImage* picture = nullptr;
    // Whether the part paints the drawing alone in its own units at any bend
    // (PartRenderer::paintSpriteUnplaced): a picture of it drawn at one bend may then be
    // laid by any transform, and turned to follow a bend within `bendSlack` (one with no
    // slack and no bend has one picture for every frame).
    bool unplaced = false;
    // Whether the drawing is of paths, not of pictures: drawn finer than it shows, its
    // picture is averaged over each pixel it shows, as its edges and lines would be drawn
    // there. A picture's own pixels are smooth already.
    bool ofPaths = false;
    // The least fineness its picture may be drawn at, device pixels to its own, before it is
    // drawn where it lies instead; none (zero) for the rig's own (see Rig::pieces).
    double leastFineness = 0;
};

// How far a limb's picture drawn at one bend may be turned for another (radians): while no
// point of it lands more than half a device pixel from where it would be drawn, given the
// device pixels a radian of turn misplaces it by, and while its light turns by a tenth of
// a radian at most. The light falls across the body from about a radius and a third from
// the limb's root and its tones change over nearly two radii, so that a tenth of a radian
// shifts its shading by a few levels at most, at any size.
[[nodiscard]] inline double limbBendSlack(double misplacedPx)
{
    constexpr double errorPx = 0.5;
    constexpr double lightTurn = 0.1;
    return misplacedPx > 0 ? std::min(errorPx / misplacedPx, lightTurn) : lightTurn;
}

// Folds the values a sprite's drawing depends on into its key.
class SpriteKey {
public:
    SpriteKey& add(std::uint64_t value)
    {
        // splitmix64's finaliser over the running value: every input bit reaches every output bit.
        std::uint64_t z = m_value ^ (value + 0x9E3779B97F4A7C15ULL + (m_value << 6) + (m_value >> 2));
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        m_value = z ^ (z >> 31);
        return *this;
    }
    SpriteKey& add(double value) { return add(std::bit_cast<std::uint64_t>(value + 0.0)); }
    SpriteKey& add(QRectF rect) { return add(rect.x()).add(rect.y()).add(rect.width()).add(rect.height()); }
    [[nodiscard]] std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0;
};

// Paints one piece of the pet from the frame's context. Renderers are immutable and keep
// no per-frame state; they leave the canvas's save depth as they found it.
class PartRenderer {
public:
    // The most sprites one part is laid down from.
    static constexpr int maxSprites = 12;

    virtual ~PartRenderer() = default;

    // The layer the painter moves to before `paint`; fixed per class.
    [[nodiscard]] virtual PartLayer layer() const = 0;
    // The pose channels this renderer reads.
    [[nodiscard]] virtual ChannelSet channels() const = 0;
    virtual void paint(const PartContext& context) const = 0;

    // The sprites the part's whole drawing is made of this frame, in painting order, written
    // to the front of `out`; their number. None (the default) has the part painted whole
    // every frame. A part answers only where its pixels are those of its sprites laid down
    // with plain source-over, each alone on a clear canvas.
    [[nodiscard]] virtual int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
    {
        (void)context;
        (void)out;
        return 0;
    }
    // Where sprite `index` of this frame lies, own units, for drawing its picture: ink
    // beyond it is cut off. By default its bounds, which a part may give roughly where the
    // exact extent costs more than a picture is drawn (the bounds then only need to move
    // as the drawing does).
    [[nodiscard]] virtual QRectF spriteBounds(const PartContext& context, int index, const PartSprite& sprite) const
    {
        (void)context;
        (void)index;
        return sprite.bounds;
    }
    // Paints sprite `index` of this frame in its place, as `paint` paints that piece.
    virtual void paintSprite(const PartContext& context, int index) const
    {
        (void)index;
        paint(context);
    }
    // Paints sprite `index` of this frame alone, bent by `bend` in place of its own, with
    // its own units taken to device pixels by `ownToDevice`; only for a sprite that says it
    // can (PartSprite::unplaced).
    virtual void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
    {
        (void)context;
        (void)index;
        (void)bend;
        (void)ownToDevice;
    }
    // Where `paint` inks this frame, canvas units of the part's layer, found without drawing
    // and short of the ink by no pixel; none (the default) where the part cannot tell so
    // cheaply. A paint only measured fills this box in place of the part's drawing.
    [[nodiscard]] virtual std::optional<QRectF> inkBox(const PartContext& context) const
    {
        (void)context;
        return std::nullopt;
    }
    // Whether `paint` draws anything this frame (by default it may); told without drawing.
    // A part that shows nothing lays the same no picture however it lies and turns.
    [[nodiscard]] virtual bool shows(const PartContext& context) const
    {
        (void)context;
        return true;
    }
    // Where `paint` may draw this frame, canvas units of the part's layer, told without
    // drawing and never short of it; none (the default) where the part cannot tell. The
    // face's parts tell, so that a change of the face alone repaints only the face.
    [[nodiscard]] virtual std::optional<QRectF> reach(const PartContext& context) const
    {
        (void)context;
        return std::nullopt;
    }
};

// One slot of a rig and the renderer that fills it.
struct Part {
    PartKind kind = PartKind::head;
    std::shared_ptr<const PartRenderer> renderer;

    bool operator==(const Part&) const = default;
};

}
