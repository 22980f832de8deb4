#include "pet/rig/eye_scene.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QRectF>

#include <algorithm>

namespace pemmo {

namespace {

const Rig& rigFor(EyeStyle style)
{
    return procedural::rigFor(styleSpec(style));
}

// The friend turns its head and waves toward the pet.
void poseVisitor(EyeDrive& drive, bool onLeft)
{
    drive.reset(0);
    drive.setRotation(onLeft ? 0.12 : -0.12);
    drive.setArmLeft(onLeft ? 0.0 : 1.6);
    drive.setArmRight(onLeft ? -1.6 : 0.0);
}

}

void EyeScene::paint(Canvas& canvas, QSizeF size, const EyeSceneParams& params)
{
    rigFor(params.config.style).paint(canvas, size, params);
    paintVisitor(canvas, size, params);
}

void EyeScene::look(Canvas& canvas, QSizeF size, const EyeSceneParams& params, RigLook& out)
{
    rigFor(params.config.style).look(canvas, size, params, out);
}

QRectF EyeScene::visitorBox(QSizeF size, double amount, bool onLeft)
{
    const double a = std::clamp(amount, 0.0, 1.0);
    const double w = size.width();
    const double h = size.height();
    const double b = 0.66 * w;
    const double d = 0.66 * h;
    const double c = 0.34 * b;
    const double slide = 0.62 * b * (1 - a);
    const double left = onLeft ? -c - slide : w - b + c + slide;
    return { left, h - d, b, d };
}

void EyeScene::paintVisitor(Canvas& canvas, QSizeF size, const EyeSceneParams& params)
{
    const double a = std::clamp(params.visitorAmount, 0.0, 1.0);
    if (params.visitor == nullptr || !(a > 0.01) || size.isEmpty())
        return;
    const bool onLeft = params.visitorOnLeft;
    const QRectF box = visitorBox(size, a, onLeft);
    const QPointF gaze = onLeft ? QPointF(1, 0.1) : QPointF(-1, 0.1);
    // A drive holds only fixed arrays, so the friend's lives on the stack for this paint.
    EyeDrive drive;
    poseVisitor(drive, onLeft);
    const EyeSceneParams friendParams { .config = *params.visitor,
        .drive = drive,
        .gazeLeft = gaze,
        .gazeRight = gaze,
        .scale = params.scale,
        .surface = params.surface,
        .paintBackground = false,
        .showWish = true,
        .visitor = nullptr,
        .visitorAmount = 0,
        .visitorOnLeft = true };
    CanvasSave save(canvas);
    canvas.translate(box.topLeft());
    canvas.clipRect(QRectF(0, 0, box.width(), box.height()));
    rigFor(params.visitor->style).paint(canvas, box.size(), friendParams);
}

}
