#pragma once

#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/part_reach.h"
#include "pet/rig/rig.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <optional>

// A pet of 200 points in the middle of a transparent square picture of 320 pixels, painted
// whole or clipped to an area, for the tests of what paints of areas draw.
namespace pemmo::pet_square {

inline constexpr double petSide = 200;
inline constexpr int side = 320;
inline constexpr double faceScale = 0.22;
inline constexpr double corner = (side - petSide) / 2;

// One frame: the drive and where both pupils look.
struct Frame {
    const EyeDrive& drive;
    QPointF pupil;
};

inline EyeSceneParams paramsOf(const EyeConfig& config, const Frame& frame, PartReach* reach)
{
    return { .config = config,
        .drive = frame.drive,
        .gazeLeft = frame.pupil,
        .gazeRight = frame.pupil,
        .scale = faceScale,
        .showWish = false,
        .reach = reach };
}

// Paints the pet on a transparent picture clipped to `area` (none: all of it), its square
// `at` from the picture's top-left.
inline QImage paint(const EyeConfig& config, const Frame& frame, std::optional<QRect> area, PartReach* reach,
    QPointF at = QPointF(corner, corner))
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (area)
        painter.setClipRect(*area);
    Canvas canvas(painter);
    canvas.translate(at);
    EyeScene::paint(canvas, QSizeF(petSide, petSide), paramsOf(config, frame, reach));
    canvas.end();
    return image;
}

// What the gate reads of the frame: where sprites land, the channels drawn and the face's reach.
inline RigLook lookOf(const EyeConfig& config, const Frame& frame)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixel);
    Canvas canvas(painter);
    canvas.translate(corner, corner);
    RigLook look;
    EyeScene::look(canvas, QSizeF(petSide, petSide), paramsOf(config, frame, nullptr), look);
    canvas.end();
    return look;
}

}
