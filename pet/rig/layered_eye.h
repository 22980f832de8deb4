#pragma once

#include "pet/core/eye_swap.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/eye_glow.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/face_reach.h"
#include "pet/rig/iris_painter.h"
#include "pet/rig/lid_shade.h"
#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"
#include "toolkit/canvas.h"
#include "toolkit/gradient.h"

#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pemmo {

class Canvas;
class Pose;
struct EyeConfig;
struct EyeStyleSpec;

// The parts of the layered eye that do not need its kept state, for anyone drawing one.
namespace layered_eye {

// Everything one eye draws with, in canvas pixels.
struct EyeCall {
    QPointF centre;
    double radius = 0.0;
    double close = 0.0;
    QPointF gaze;
    bool left = true;
    double time = 0.0;
    // The steps the clock comes in (see Scene).
    double momentS = 0.0;
    QPointF sceneOffset;
    // The plain body the eye lies on, whose shading lids of its colour take.
    QPointF bodyCentre;
    double bodyRadius = 0.0;
};

// The caret stroke pointing toward the face's middle, at `amount` 0..1, in the crease's ink
// and at least its width.
void drawCaret(Canvas& canvas, QPointF centre, const face_ink::Crease& crease, bool left, double radius, double amount);

// Squints an eye by caret amount k (above .01): the open eye, drawn by drawOpen, is
// squashed and faded in a layer, and the caret comes in on top of it.
template<typename DrawOpen>
void squint(Canvas& canvas, QPointF centre, const face_ink::Crease& crease, bool left, double radius, double k,
    const DrawOpen& drawOpen)
{
    const double fade = smoothstepBetween(0.55, 0.95, k);
    const double show = smoothstepBetween(0.45, 0.9, k);
    {
        const int depth = canvas.saveCount();
        canvas.saveLayer(std::nullopt, 1 - fade);
        canvas.translate(centre);
        canvas.scale(1 - 0.4 * k, std::max(0.03, 1 - k));
        canvas.translate(-centre);
        drawOpen();
        canvas.restoreToCount(depth);
    }
    if (show > 0.001)
        drawCaret(canvas, centre, crease, left, radius, show);
}
// The ink of a heart or star eye: the iris or sclera colour when readable on the face,
// else a fixed gold or pink.
[[nodiscard]] Argb swapInk(const EyeConfig& config, EyeSwap figure);

}

// One eye of a layered style, built up each frame from its outline, sclera, iris group,
// lids, crease, brow, outline stroke, liner and lashes; squinting into a caret, or drawn
// whole as a heart or a star while the eye motif shows.
class LayeredEyePart final : public PartRenderer {
public:
    // `iris` may be shared by both eyes of a face, which then draw its kept pictures (a
    // swirl's moment) once for the two.
    explicit LayeredEyePart(bool left, std::shared_ptr<IrisPainter> iris = std::make_shared<IrisPainter>())
        : m_left(left)
        , m_iris(std::move(iris))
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
    // Whether the eye's styled brow is drawn with it, or left to the caller (a squinting
    // eye fades; its brow does not).
    enum class Brow { with, without };

    // The eye without its caret, or the heart or star eye.
    void drawBody(Canvas& canvas, const layered_eye::EyeCall& call, const EyeConfig& config,
        const EyeStyleSpec& spec, const Pose& pose, const face_ink::Crease& crease, Brow brow) const;

    bool m_left;
    // Gradients, palettes and scratch paths kept between frames; what is drawn depends on
    // the context alone.
    std::shared_ptr<IrisPainter> m_iris;
    mutable EyeGlow m_glow;
    mutable QPainterPath m_outline;
    mutable QPainterPath m_lids;
    mutable LidShapes m_lidShapes;
    PlainBody m_skin;
    LidShade m_lidShade;
    mutable QPainterPath m_scratch;
    mutable std::vector<QPointF> m_points;
    // The shaded sclera's gradient of each eye, rebuilt only when that eye moves, resizes
    // or recolours.
    struct ShadeKey {
        QPointF centre;
        double radius = 0.0;
        Argb sclera = 0;
        double shade = 0.0;
        bool operator==(const ShadeKey&) const = default;
    };
    mutable std::array<ShadeKey, 2> m_shadeKeys;
    mutable std::array<std::optional<Gradient>, 2> m_shades;
};


}
