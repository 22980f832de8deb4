#pragma once

#include "pet/settings/eye_config.h"

#include <QPointF>

#include <cstdint>

namespace pemmo {

class EyeDrive;
class FaceUnderlay;
class PartReach;

// Whether the parts made of sprites are drawn, or left out to see what the rest of a
// drawing does.
enum class SpriteParts : std::uint8_t { drawn, left };

// The input of one face painting, built by the caller for each paint. The settings and
// the drive are borrowed for the length of the paint.
struct EyeSceneParams {
    const EyeConfig& config;
    const EyeDrive& drive;
    // The default gaze of each eye.
    QPointF gazeLeft;
    QPointF gazeRight;
    // Face size as a fraction of the canvas's shorter side.
    double scale = 0.22;
    EyeSurface surface = EyeSurface::widget;
    // Fill the canvas first.
    bool paintBackground = false;
    // Paint the rig's wish part.
    bool showWish = true;
    // A visiting friend's settings, or none; drawn by the face painter, not the rig.
    const EyeConfig* visitor = nullptr;
    // 0..1: how far the visitor has slid in.
    double visitorAmount = 0.0;
    bool visitorOnLeft = true;
    SpriteParts spriteParts = SpriteParts::drawn;
    // The paint is only measured: a part that can tell where it inks (PartRenderer::inkBox)
    // fills that box rather than drawing.
    bool onlyMeasured = false;
    // Where the parts drawn directly reached in the last whole paint, for leaving out of
    // a paint of an area those that reach nowhere near it; none draws every part.
    PartReach* reach = nullptr;
    // What lies under the face, kept by whole paints and put back by paints of the face
    // alone; none draws everything.
    FaceUnderlay* underlay = nullptr;
    // The drive's clock comes in steps of this many seconds, one picture of a drawing that
    // changes with it by itself standing for each; none (zero): it runs on.
    double momentS = 0.0;
};

}
