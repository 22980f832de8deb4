#pragma once

#include "pet/rig/eye_marks.h"
#include "pet/rig/part.h"

#include <QPainterPath>

namespace pemmo {

// A closed drop outline of size `z` about `centre`, its point upward 2.1 z above the centre
// and its round bottom of radius z. Written into `out` (cleared first).
void dropPathInto(QPainterPath& out, QPointF centre, double z);

// The emote playing on the pose: a short burst of hearts, sparkles, a tear, sweat, Z's,
// notes, lightning, spirals, a question or exclamation mark or confetti around the face.
// The emote channel's motif picks it and its value runs it from 0 to 1; the seed channel
// varies the layout per play. Drawn on the plain canvas, untouched by scale and tilt.
class EmotePart final : public PartRenderer {
public:
    [[nodiscard]] PartLayer layer() const override { return PartLayer::scene; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // Around every symbol of the frame's emote, each as far as it may reach however turned;
    // nothing while none shows.
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override;

private:
    void paintHearts(Canvas& canvas, QPointF c, double u, double p, double r) const;
    void paintSparkles(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const;
    void paintTear(Canvas& canvas, QPointF c, double u, double p, double r) const;
    void paintSweat(Canvas& canvas, QPointF c, double u, double p, double r) const;
    void paintZs(Canvas& canvas, QPointF c, double u, double p, double r) const;
    void paintNotes(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const;
    void paintLightning(Canvas& canvas, QPointF c, double u, double p, double r) const;
    void paintSpirals(Canvas& canvas, QPointF c, double u, double p, double r, Argb ink) const;
    void paintMark(Canvas& canvas, bool question, QPointF c, double u, double p, double r, Argb ink) const;
    void paintConfetti(Canvas& canvas, QPointF c, double u, double p) const;
    // A drop moved to its place and stretched along y.
    void paintDrop(Canvas& canvas, QPointF at, double size, double stretch, Argb colour) const;

    // Scratch only: shapes are rebuilt every frame; the marks keep their star corners.
    mutable QPainterPath m_path;
    mutable EyeMarks m_marks;
};

}
