/*
 * Paints a scene in two layers: the rig of the configured style, then a friend drawn by its own
 * style's rig inside a box at a bottom corner. Nothing is kept between calls; each entry point
 * looks the rig up again and passes the parameters on. Painting whole and painting by pieces use
 * the same visitor routine and the same threshold, so a visitor is listed as a piece just when it
 * would be painted.
 */
#include "pet/rig/eye_scene.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

const Rig& rigFor(EyeStyle style)
{
    return procedural::rigFor(styleSpec(style));
}

// A friend slid in less than this far is not drawn.
constexpr double visitorShows = 0.01;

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

int EyeScene::pieces(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const PieceSteps& steps,
    std::span<RigPiece, maxPieces> out)
{
    // The rig gets the span without its last slot, so there is room for the visitor however many
    // pieces it reports.
    int count = rigFor(params.config.style).pieces(canvas, size, params, steps, out.first<Rig::maxPieces>());
    const double amount = std::clamp(params.visitorAmount, 0.0, 1.0);
    if (params.visitor == nullptr || !(amount > visitorShows) || size.isEmpty())
        return count;
    // The friend slides in: it is drawn anew at each step of its box's place.
    const QRectF box = visitorBox(size, amount, params.visitorOnLeft);
    PieceKey key(steps);
    // The root of the determinant is the canvas's scale, which puts the box's corner in device
    // pixels: at a scale of 2, a slide of 3 scene pixels counts as 6.
    key.add(canvas.transform()).add(box.topLeft() * std::sqrt(std::abs(canvas.transform().determinant())), steps.pixel);
    key.add(static_cast<std::uint64_t>(params.visitorOnLeft));
    out[static_cast<std::size_t>(count++)] = { visitorPart, -1, key.value(), canvas.transform().mapRect(box) };
    return count;
}

void EyeScene::paintPiece(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const RigPiece& piece)
{
    if (piece.part == visitorPart)
        paintVisitor(canvas, size, params);
    else
        rigFor(params.config.style).paintPiece(canvas, size, params, piece);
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
    // In a scene 100 wide the box is 66 wide. Fully in on the left it starts at -22.44, so about a
    // third stays cut off by the edge; at amount 0 it starts 40.92 further out.
    const double left = onLeft ? -c - slide : w - b + c + slide;
    return { left, h - d, b, d };
}

void EyeScene::paintVisitor(Canvas& canvas, QSizeF size, const EyeSceneParams& params)
{
    const double a = std::clamp(params.visitorAmount, 0.0, 1.0);
    if (params.visitor == nullptr || !(a > visitorShows) || size.isEmpty())
        return;
    const bool onLeft = params.visitorOnLeft;
    const QRectF box = visitorBox(size, a, onLeft);
    const QPointF gaze = onLeft ? QPointF(1, 0.1) : QPointF(-1, 0.1);
    // A drive holds only fixed arrays, so the friend's lives on the stack for this paint.
    EyeDrive drive;
    poseVisitor(drive, onLeft);
    // The reach and underlay pointers stay null, so the friend's rig is not handed the records
    // kept for the pet's own face.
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
    // The clip follows the translation, so it is given in the box's own coordinates.
    canvas.clipRect(QRectF(0, 0, box.width(), box.height()));
    rigFor(params.visitor->style).paint(canvas, box.size(), friendParams);
}

}
