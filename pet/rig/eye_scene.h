#pragma once

#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"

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

    // The pieces of that paint (see Rig::pieces), a visiting friend last, as the piece of
    // part `visitorPart`: its key leaves out who visits.
    static constexpr std::int16_t visitorPart = -1;
    static constexpr int maxPieces = Rig::maxPieces + 1;
    [[nodiscard]] static int pieces(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const PieceSteps& steps,
        std::span<RigPiece, maxPieces> out);
    static void paintPiece(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const RigPiece& piece);

    // The friend's box, in the scene's pixels, for a visit of `amount` 0..1.
    [[nodiscard]] static QRectF visitorBox(QSizeF size, double amount, bool onLeft);

private:
    static void paintVisitor(Canvas& canvas, QSizeF size, const EyeSceneParams& params);
};

}
