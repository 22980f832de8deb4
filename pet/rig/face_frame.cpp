/*
 * Lays out one face in canvas pixels from a canvas size, a surface's settings, a style and a pose.
 * `of` first picks the size, spacing and offsets of the surface, then derives one unit from them;
 * spacing, radii, lifts and pose offsets are all multiples of that unit, so it has to be computed
 * first. Pose offsets are stored beside the centre, and the accessors and `fit` add them when
 * asked.
 */
#include "pet/rig/face_frame.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// The layout settings of one surface.
struct SurfaceLayout {
    double size = 1.0;
    double spacing = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

SurfaceLayout layoutOf(EyeSurface surface, const EyeConfig& config)
{
    switch (surface) {
    case EyeSurface::wallpaper:
        return { config.eyeScale, config.eyeSpacing, config.offsetX, config.offsetY };
    case EyeSurface::widget:
        return { config.widgetEyeScale, config.widgetEyeSpacing, config.widgetOffsetX, config.widgetOffsetY };
    case EyeSurface::floating:
        return { config.floatingEyeScale, config.floatingEyeSpacing, 0.0, 0.0 };
    }
    return {};
}

// Room left below the face for the mouth: the face shrinks and rises.
constexpr double mouthShrink = 0.85;
// Counted in the already shrunk unit: with a mouth, a unit of 100 becomes 85 and the face rises by
// 0.4 * 85 = 34 pixels.
constexpr double mouthLift = 0.4;

}

FaceFrame FaceFrame::of(QSizeF size, const EyeSceneParams& params, const EyeConfig& config,
    const EyeStyleSpec& spec, const Pose& pose)
{
    const double w = size.width();
    const double h = size.height();
    const SurfaceLayout layout = layoutOf(params.surface, config);
    const bool mouth = config.mouthEnabled;

    FaceFrame frame;
    frame.size = size;
    frame.surface = params.surface;
    frame.mouthEnabled = mouth;
    frame.unit = std::min(w, h) * params.scale * layout.size * spec.faceSize * (mouth ? mouthShrink : 1.0);
    const double fit = eye_fit::scale(spec, config, layout.spacing);
    frame.eyeSpacing = frame.unit * layout.spacing * fit;
    frame.eyeRadius = frame.unit * spec.eyeSize * fit;
    frame.bodyRadius = frame.unit * eye_fit::bodyRadius(layout.spacing);
    frame.eyeLift = frame.unit * spec.eyeRise;

    double bob = 0.0;
    if (spec.bobAmount != 0.0 && spec.bobRate != 0.0) {
        // The squared sine goes from 0 to 1 and back once per 1 / `bobRate` of drive time, so a
        // positive amount lifts the face from its rest and never drops it below.
        const double s = std::sin(std::numbers::pi * params.drive.time * spec.bobRate);
        bob = spec.bobAmount * s * s;
    }
    // An offset of 1 moves the centre to the right or bottom edge, -1 to the left or top: for w =
    // 200, 100 + 1 * 100 = 200. Lifts are subtracted because y grows downwards.
    frame.centre = { w / 2 + layout.offsetX * w / 2,
        h / 2 + layout.offsetY * h / 2 - (mouth ? mouthLift * frame.unit : 0.0) - spec.lift * frame.unit
            - bob * frame.unit };
    frame.bodyOffset = QPointF(pose[Channel::bodyOffsetX], pose[Channel::bodyOffsetY]) * frame.unit;
    frame.featureOffset
        = frame.bodyOffset + QPointF(pose[Channel::featureOffsetX], pose[Channel::featureOffsetY]) * frame.unit;
    return frame;
}

QRectF FaceFrame::fit(const TextureSpec& texture) const
{
    return texture.fitTo(headCentre(), eyeSpacing);
}

}
