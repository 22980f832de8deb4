#pragma once

#include "pet/rig/body_finish.h"
#include "pet/rig/face_ink.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace pemmo {

class Canvas;
class PlainBody;
struct FaceFrame;

// The cue a plain body carries beyond its outline (a tangerine's leaf, a lantern's frame, a
// frog's eye bumps, a nut's cap, graphite hatching, an old screen), drawn about the body's
// centre and radius in its own tones: some parts behind the body, some over it. Everything
// is laid out from the body's place and size alone, so a frame draws the same for the same
// body; the scratch paths and gradients are kept between frames.
class BodyDetails {
public:
    // Where the body is and what it is coloured.
    struct Body {
        QPointF centre;
        double radius = 0.0;
        Argb face = 0;
        face_ink::BodyTones tones;
        // The style's own accent: a screen's glow.
        Argb accent = 0;
    };

    // Drawn before the body: a lantern's glow, a slime's puddle, motes of dust.
    void paintBehind(Canvas& canvas, BodyDetail detail, const Body& body, const PlainBody& skin) const;
    // Drawn over the body, under the face: leaves, a lantern's frame, a cap, hatching,
    // brushwork, a screen.
    void paintOver(Canvas& canvas, BodyDetail detail, const Body& body, const QPainterPath& outline,
        const PlainBody& skin) const;

    // Where a cue's ink reaches beyond the body's outline, in body radii about the body's
    // centre, its lines included; empty for a cue drawn within the outline.
    [[nodiscard]] static QRectF reach(BodyDetail detail);

    // Joins a frog's eye bumps, round each eye, to its body's outline: one shape with one
    // line, so the eyes sit in the bumps with no line across them.
    void addEyeBumps(QPainterPath& outline, const FaceFrame& frame) const;
    // How much larger than its eye's reach a frog's eye bump is, in eye radii.
    static constexpr double bumpRadius = 1.5;

private:
    void paintLeaf(Canvas& canvas, const Body& body) const;
    void paintSprouts(Canvas& canvas, const Body& body) const;
    void paintLanternFrame(Canvas& canvas, const Body& body, const QPainterPath& outline) const;
    void paintSeedRim(Canvas& canvas, const Body& body) const;
    void paintNutCap(Canvas& canvas, const Body& body, const PlainBody& skin) const;
    void paintSlimeGloss(Canvas& canvas, const Body& body) const;
    void paintDustFibres(Canvas& canvas, const Body& body) const;

    BodyFinish m_finish;
    mutable QPainterPath m_shape;
    mutable QPainterPath m_path;
    mutable std::optional<Gradient> m_glow;
    mutable Argb m_glowColour = 0;
};

}
