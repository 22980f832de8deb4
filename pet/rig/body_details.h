#pragma once

#include "pet/rig/face_ink.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>

namespace pemmo {

class Canvas;
class PlainBody;
struct FaceFrame;

// The cue a plain body carries beyond its outline (a tangerine's leaf, a lantern's frame, a
// frog's eye bumps, graphite hatching), drawn about the body's centre and radius in its own
// tones: some parts behind the body, some over it. Everything is laid out from the body's
// place and size alone, so a frame draws the same for the same body; the scratch paths and
// the glow's gradient are kept between frames.
class BodyDetails {
public:
    // Where the body is and what it is coloured.
    struct Body {
        QPointF centre;
        double radius = 0.0;
        Argb face = 0;
        face_ink::BodyTones tones;
    };

    // Drawn before the body: a lantern's glow, a frog's eye bumps (the body covers their
    // lower halves, so they rise out of it).
    void paintBehind(Canvas& canvas, BodyDetail detail, const Body& body, const FaceFrame& frame,
        const PlainBody& skin) const;
    // Drawn over the body, under the face: leaves, a lantern's frame, hatching, brushwork.
    void paintOver(Canvas& canvas, BodyDetail detail, const Body& body, const QPainterPath& outline) const;

    // A round outline with a downy edge of little tufts, from the top, clockwise: between
    // the tufts it dips `fuzzDip` of the radius inward.
    static void fuzzyOutlineInto(QPainterPath& out, QPointF centre, double radius);
    static constexpr double fuzzDip = 0.07;
    // How much larger than its eye's reach a frog's eye bump is, in eye radii.
    static constexpr double bumpRadius = 1.5;

private:
    void paintLeaf(Canvas& canvas, const Body& body) const;
    void paintSprouts(Canvas& canvas, const Body& body) const;
    void paintLanternFrame(Canvas& canvas, const Body& body, const QPainterPath& outline) const;
    void paintHatching(Canvas& canvas, const Body& body, const QPainterPath& outline) const;
    void paintBrushwork(Canvas& canvas, const Body& body, const QPainterPath& outline) const;

    mutable std::array<QPainterPath, 2> m_shapes;
    mutable QPainterPath m_path;
    mutable std::optional<Gradient> m_glow;
    mutable Argb m_glowColour = 0;
};

}
