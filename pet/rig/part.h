#pragma once

#include "pet/core/channel.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/scene.h"

#include <QPointF>

#include <cstdint>
#include <memory>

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

// Paints one piece of the pet from the frame's context. Renderers are immutable and keep
// no per-frame state; they leave the canvas's save depth as they found it.
class PartRenderer {
public:
    virtual ~PartRenderer() = default;

    // The layer the painter moves to before `paint`; fixed per class.
    [[nodiscard]] virtual PartLayer layer() const = 0;
    // The pose channels this renderer reads.
    [[nodiscard]] virtual ChannelSet channels() const = 0;
    virtual void paint(const PartContext& context) const = 0;
};

// One slot of a rig and the renderer that fills it.
struct Part {
    PartKind kind = PartKind::head;
    std::shared_ptr<const PartRenderer> renderer;

    bool operator==(const Part&) const = default;
};

}
