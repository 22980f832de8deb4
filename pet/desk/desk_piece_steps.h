#pragma once

#include "pet/desk/repaint_gate.h"
#include "pet/rig/piece_key.h"

namespace pemmo {

class DeskScene;
struct DeskSceneFrame;

// The steps within which a picture of one of the desk pet's pieces stands for its drawing
// at `pixelRatio` device pixels a point: the repaint gate's limits move the drawing by about
// a point, these by a share of a device pixel (DeskPictures::stepPx), so that pictures laid
// together look as the pet drawn in one go.
[[nodiscard]] PieceSteps deskPieceSteps(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio);
// The same from the gate's limits for the pet's size, as a gate fitted to it keeps them.
[[nodiscard]] PieceSteps deskPieceSteps(
    DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const RepaintGate::Limits& limits);

}
