#pragma once

#include "pet/rig/eye_marks.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/face_reach.h"
#include "pet/rig/flat_eye.h"
#include "pet/rig/part.h"

#include <QPainterPath>
#include <QPointF>

#include <optional>


namespace pemmo {

class Canvas;
class Pose;
struct EyeConfig;
struct EyeStyleSpec;

// Everything one bead draws with, in canvas pixels.
struct BeadCall {
    QPointF centre;
    double radius = 0.0;
    double close = 0.0;
    QPointF gaze;
    bool left = true;
    // How the shut or squinting bead is drawn.
    face_ink::Crease crease;
    // Whether the styled brow is drawn with the bead (a squinting bead leaves it to the caller).
    bool withBrow = true;
    // How far from its centre the bead may grow sideways, so that it stays clear of the
    // other eye; none (0) bounds it.
    double apart = 0.0;
};

// Scratch a bead draws with, kept between frames.
struct BeadScratch {
    EyeMarks marks;
    QPainterPath outline;
};

// The bead, squeezed and faded into a caret as the side's caret channel rises.
void drawBead(Canvas& canvas, const BeadCall& call, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, const Scene& scene, BeadScratch& scratch);
// The bead alone: sinking and flattening as it closes, following the gaze, a heart or
// star for the motifs, with its glints, rim and styled brow.
void drawBeadBody(Canvas& canvas, const BeadCall& call, const EyeConfig& config, const EyeStyleSpec& spec,
    const Pose& pose, const Scene& scene, BeadScratch& scratch);

// One eye of a bead style: a solid dark bead with glints and no white. A custom pet whose
// open shape document asks for a flat pupil gets flat eyes in the document's colours.
class BeadEyePart final : public PartRenderer {
public:
    explicit BeadEyePart(bool left)
        : m_left(left)
    {
    }

    [[nodiscard]] bool left() const { return m_left; }
    [[nodiscard]] PartLayer layer() const override { return PartLayer::features; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    [[nodiscard]] std::optional<QRectF> reach(const PartContext& context) const override
    {
        return face_reach::eye(context, m_left);
    }

private:
    bool m_left;
    mutable BeadScratch m_scratch;
    mutable FlatEyeScratch m_flat;
};

}
