#pragma once

#include "pet/rig/eye_marks.h"
#include "pet/rig/eye_overlays.h"
#include "pet/rig/small_cache.h"
#include "pet/rig/swirl_palette.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/gradient.h"
#include "toolkit/moment_picture.h"

#include <QPainterPath>
#include <QPointF>

#include <initializer_list>
#include <utility>

namespace pemmo {

class Canvas;
class Pose;
struct EyeConfig;

// What the eye body hands the iris group for one eye in one frame (canvas pixels).
struct IrisGroupFrame {
    QPointF eyeCentre; // c
    double eyeRadius = 0.0; // r
    double halfWidth = 0.0; // w
    double halfHeight = 0.0; // v
    // Where the eye looks, in units of r x the pupilTravel setting.
    QPointF gaze;
    // Side of a pixel cell; 0 is smooth.
    double cell = 0.0;
    // 1 unless a folding eye is closing.
    double foldShrink = 1.0;
    // How far the bent-lid outline lowers the iris; 0 for other eyes.
    double pupilDrop = 0.0;
    // The scene's time (seconds), the steps it comes in (see Scene), and its offset.
    double time = 0.0;
    double momentS = 0.0;
    QPointF sceneOffset;

    bool operator==(const IrisGroupFrame&) const = default;
};

// Where the iris sits and how big it and the pupil are.
struct IrisPlacement {
    QPointF centre;
    double irisRadius = 0.0;
    double pupilRadius = 0.0;
    // 0..1: how far a heart has replaced the pupil.
    double heart = 0.0;

    bool operator==(const IrisPlacement&) const = default;
};

// The layers an eye draws inside its open area: the iris in its style's fill, the iris
// ring, the pupil, a heart pupil, the highlights and the overlay. It keeps its gradients,
// palettes and scratch paths between frames; keep one per drawn face (or share one).
class IrisPainter {
public:
    // The iris group for one eye, back to front. Draws nothing on non-finite geometry.
    void paint(Canvas& canvas, const IrisGroupFrame& frame, const EyeConfig& config, const EyeStyleSpec& spec,
        const Pose& pose);

    [[nodiscard]] static IrisPlacement place(const IrisGroupFrame& frame, const EyeConfig& config,
        const EyeStyleSpec& spec, const Pose& pose);
    // How far a heart iris motif has turned the pupil into a heart: 0 on a style whose own
    // iris is a heart (the motif shapes its outline instead).
    [[nodiscard]] static double heartPupil(const EyeStyleSpec& spec, const Pose& pose);

    // The iris of radius `radius` about `centre`, clipped to the style's (or motif's) outline,
    // at `time` seconds of a clock that comes in steps of `momentS` (none: it runs on).
    void paintIris(Canvas& canvas, QPointF centre, const EyeConfig& config, const EyeStyleSpec& spec, const Pose& pose,
        double time, double radius, const PixelGrid& grid, double momentS = 0.0);
    void paintPupil(Canvas& canvas, QPointF centre, const EyeConfig& config, const EyeStyleSpec& spec, double radius,
        double irisRadius, const PixelGrid& grid);
    // Glints on the eye (shifting with the scene offset) and marks riding on the iris.
    void paintHighlights(Canvas& canvas, QPointF eyeCentre, QPointF irisCentre, const EyeConfig& config,
        const EyeStyleSpec& spec, QPointF sceneOffset, double halfWidth, double halfHeight, double pupilRadius,
        double irisRadius, const PixelGrid& grid);

    [[nodiscard]] EyeMarks& marks() { return m_marks; }
    [[nodiscard]] const SwirlPalettes& swirlPalettes() const { return m_swirl; }
    // The swirl iris kept for its moment (see MomentPicture).
    [[nodiscard]] const MomentPicture& swirlPicture() const { return m_swirlPicture; }

private:
    enum class Shade : std::uint8_t { iris, rainbowSweep, rainbowVignette, chromeSweep, chromeBand };
    struct ShadeKey {
        Shade shade = Shade::iris;
        IrisFill fill = IrisFill::radial;
        Argb iris = 0;
        bool operator==(const ShadeKey&) const = default;
    };

    void fillIris(Canvas& canvas, QPointF centre, const EyeConfig& config, IrisFill fill, double time, double momentS,
        double a, const PixelGrid& grid);
    void paintSwirl(Canvas& canvas, QPointF centre, const EyeConfig& config, double time, double momentS, double a);
    // The disc of radius `a` about `centre` in a gradient built about the unit disc.
    void shadedDisc(Canvas& canvas, QPointF centre, double a, const Gradient& gradient, double alpha = 1.0);
    const Gradient& shade(Shade shade, IrisFill fill, Argb iris);
    // Strokes lines that never overlap, each path in its colour, all at `alpha`, within
    // the iris box of radius `a` about `c`.
    static void drawSeparateLines(Canvas& canvas, QPointF c, double a, double alpha,
        std::initializer_list<std::pair<const QPainterPath*, Argb>> lines, double width);

    EyeMarks m_marks;
    EyeOverlayPainter m_overlay;
    SwirlPalettes m_swirl;
    MomentPicture m_swirlPicture;
    SmallCache<ShadeKey, Gradient, 8> m_shades;
    QPainterPath m_outline;
    QPainterPath m_disc;
    QPainterPath m_lines;
    QPainterPath m_lines2;
    QPainterPath m_shape;
};

}
