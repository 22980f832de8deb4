/*
 * Scales the repaint gate's limits down to steps fine enough for kept pictures. The shorter
 * overload derives those limits from the frame's size and eye radius, then hands over to the
 * other.
 */
#include "pet/desk/desk_piece_steps.h"

#include "pet/desk/painting/desk_pictures.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/pet_stage.h"
#include "pet/face/eyes_model.h"

#include <algorithm>

namespace pemmo {

PieceSteps deskPieceSteps(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio)
{
    if (!frame.model)
        return {};
    return deskPieceSteps(scene, frame, pixelRatio,
        RepaintGate::limitsFor(frame.size, pet_stage::deskEyeRadius(frame.model->config, frame.size)));
}

PieceSteps deskPieceSteps(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const RepaintGate::Limits& limits)
{
    PieceSteps steps;
    // Written as a negation so that a NaN ratio is turned away too, before the division below.
    if (!frame.model || !(pixelRatio > 0))
        return steps;
    const EyeConfig& config = frame.model->config;
    const double share = DeskPictures::stepPx / (RepaintGate::channelPoints * pixelRatio);
    for (std::size_t i = 0; i < channelCount; ++i)
        steps.channels[i] = limits.channels[i] * share;
    steps.pupil = limits.pupil * share;
    steps.pixel = DeskPictures::stepPx;
    // With extent 30, size 100 and ratio 2 the reach is 50 points, so 100 pixels.
    steps.reachPx = std::max({ frame.extent, frame.size / 2, 1.0 }) * pixelRatio;
    steps.timed = scene.timedParts(config, frame.size);
    steps.shifted = scene.shiftedParts(config);
    return steps;
}

}
