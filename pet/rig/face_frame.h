#pragma once

#include "pet/settings/eye_config.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace pemmo {

class Pose;
struct EyeSceneParams;
struct EyeStyleSpec;
struct TextureSpec;

// The face geometry of one paint, in canvas pixels.
struct FaceFrame {
    QSizeF size;
    EyeSurface surface = EyeSurface::widget;
    // The face centre before any pose offset.
    QPointF centre;
    // Every part sizes itself in face units.
    double unit = 0.0;
    // From the feature centre to each eye centre, horizontally.
    double eyeSpacing = 0.0;
    double eyeRadius = 0.0;
    // The plain body's radius: it grows with the eye spacing the settings ask for, and the
    // eyes shrink to fit inside it where its outline is narrow at their height.
    double bodyRadius = 0.0;
    // How far the eyes sit above the feature centre (a frog's, on top of its head).
    double eyeLift = 0.0;
    bool mouthEnabled = false;
    QPointF bodyOffset;
    // The body offset plus the pose's feature offset.
    QPointF featureOffset;

    bool operator==(const FaceFrame&) const = default;

    // Lays the face out on a canvas of `size` for the surface and settings of `params`.
    [[nodiscard]] static FaceFrame of(QSizeF size, const EyeSceneParams& params, const EyeConfig& config,
        const EyeStyleSpec& spec, const Pose& pose);

    // Where the body is drawn.
    [[nodiscard]] QPointF headCentre() const { return centre + bodyOffset; }
    // The canvas rectangle of a body picture fitted to this frame's head centre and eye spacing.
    [[nodiscard]] QRectF fit(const TextureSpec& texture) const;
    // The middle between the eyes.
    [[nodiscard]] QPointF featureCentre() const { return centre + featureOffset; }
    [[nodiscard]] QPointF eyeCentre(bool left) const
    {
        const QPointF middle = featureCentre();
        return { middle.x() + (left ? -eyeSpacing : eyeSpacing), middle.y() - eyeLift };
    }
};

}
