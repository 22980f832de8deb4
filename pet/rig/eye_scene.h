#pragma once

#include "pet/rig/eye_scene_params.h"

#include <QRectF>
#include <QSizeF>

namespace pemmo {

class Canvas;
struct RigLook;

// Paints one face from its scene parameters: the rig of the settings' style, then a
// visiting friend sliding in at the bottom corner. Used by every view that shows a face.
class EyeScene {
public:
    static void paint(Canvas& canvas, QSizeF size, const EyeSceneParams& params);
    // Where the sprites of the settings' rig would land in that paint (see Rig::look).
    static void look(Canvas& canvas, QSizeF size, const EyeSceneParams& params, RigLook& out);

    // The friend's box, in the scene's pixels, for a visit of `amount` 0..1.
    [[nodiscard]] static QRectF visitorBox(QSizeF size, double amount, bool onLeft);

private:
    static void paintVisitor(Canvas& canvas, QSizeF size, const EyeSceneParams& params);
};

}
