#pragma once

#include "pet/rig/face_ink.h"
#include "pet/rig/face_reach.h"
#include "pet/rig/flat_eye_contour.h"
#include "pet/rig/part.h"
#include "pet/style/eye_style_specs.h"

#include <QPainterPath>
#include <QPointF>

namespace pemmo {

// A flat pupil's size and rest place, in the flat eye's design units (half-axes 69 x 82,
// y down); the x offset points toward the face's middle.
struct FlatPupilForm {
    double halfWidth = 0.0;
    double halfHeight = 0.0;
    double inward = 0.0;
    double down = 0.0;

    bool operator==(const FlatPupilForm&) const = default;
};

[[nodiscard]] FlatPupilForm flatPupilForm(FlatPupil pupil);
// The pupil's outline about its own centre: the ellipse of its half-axes, the acorn
// narrowed toward the bottom and lowered.
[[nodiscard]] FlatPoints flatPupilPoints(FlatPupil pupil);

// The point where a flat eye turns about, the turn and the pupil's slide toward the gaze.
struct FlatTurn {
    double a = 0.0; // turn x
    double b = 0.0; // turn y
    QPointF pivot;
    double unit = 1.0; // pixels per design unit
    double strength = 1.0;
    QPointF direction; // the gaze direction, at most 1 long
};

// Turns the points in perspective about an axis in the picture plane perpendicular to the
// turn, so the side the eye turns toward grows; a pupil also slides toward `direction`.
[[nodiscard]] FlatPoints flatTurn(const FlatPoints& points, bool pupil, const FlatTurn& turn);

struct FlatEyePoints {
    FlatPoints outline {};
    FlatPoints pupil {};
    // 0 open, 1 collapsed onto a band: shut or squinting.
    double closing = 0.0;

    bool operator==(const FlatEyePoints&) const = default;
};

// The outline and pupil of one flat eye of `size` pixels half-height at `centre`, with the
// eyes' midpoint `middle`; `pupilFactor` scales the pupil.
[[nodiscard]] FlatEyePoints flatEyePoints(const FlatEyeState& state, bool left, FlatPupil pupil, QPointF centre,
    QPointF middle, double pupilFactor, double size);

// What one flat eye is drawn in.
struct FlatEyeLook {
    FlatPupil pupil = FlatPupil::circle;
    Argb eyeColour = 0xFFFFFFFF;
    Argb pupilColour = 0xFF000000;
    // Multiplies the eye radius.
    double sizeFactor = 1.0;
};

// The line drawn over a flat eye's outline `eye`: a thin ring when the eye's colour hardly
// stands out from the face, thickening into the crease as the eye closes (0 to 1).
void drawFlatEyeLine(Canvas& canvas, const QPainterPath& eye, const face_ink::Crease& crease, Argb eyeColour,
    Argb face, double closing);

// Scratch paths one flat eye draws with, kept between frames.
struct FlatEyeScratch {
    QPainterPath eye;
    QPainterPath pupil;
};

// The flat eye of a side with `gaze`, filled in the look's colours; a heart or star motif
// turns the whole eye into that figure and hides the pupil.
void drawFlatEye(const PartContext& context, bool left, const FlatEyeLook& look, QPointF gaze,
    FlatEyeScratch& scratch);

// The gaze a simple eye of a side looks with: the side's default, moved toward the pose's
// gaze (mirrored for the left eye when crossed) by the gaze weight.
[[nodiscard]] QPointF simpleEyeGaze(const PartContext& context, bool left);

// One eye of a flat style: a slanted oval in the sclera colour with a flat pupil, turning
// like a sticker toward the gaze.
class FlatEyePart final : public PartRenderer {
public:
    explicit FlatEyePart(bool left)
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
    mutable FlatEyeScratch m_scratch;
};

}
