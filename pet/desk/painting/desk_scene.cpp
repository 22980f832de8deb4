#include "pet/desk/painting/desk_scene.h"

#include "pet/core/eye_drive.h"
#include "pet/desk/painting/desk_snapshot.h"
#include "pet/desk/painting/find_painter.h"
#include "pet/desk/friends/meet.h"
#include "pet/desk/painting/marks.h"
#include "pet/desk/painting/streaks.h"
#include "pet/face/eyes_model.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "pet/rig/pose_figures.h"
#include "pet/rig/procedural/keepsake_drawing.h"
#include "pet/rig/procedural/wish_part.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ranges>

namespace pemmo {

namespace {

constexpr double visible = 0.01;
// The wish bubble: its unit and spacing in pet sizes and units, and how far it sits below
// the head top (0.9384 is the cloud's 0.92 times the face's 1.02).
constexpr double wishUnit = 0.24;
constexpr double wishSpacing = 0.55;
constexpr double wishDrop = 1.9 - 0.9384;
constexpr double wishLift = 0.06;
// Share of the pet's size a toy glyph is drawn at.
constexpr double toyShare = 0.17;
// Room beyond the measured drawing for what moves between the measured poses, in pet sizes.
constexpr double extentMargin = 0.15;
// The stretch the extent is measured with, each way; a landing's strain may stretch the body
// further, and the reach grows with it.
constexpr double measuredStretch = 0.3;
// The measuring picture's side, in pet sizes: a drawing may reach 1.3 sizes from the centre.
constexpr double extentCanvas = 3;
// Room around the pet's reach in its own picture for what rounding may add, points.
constexpr double layerSlack = 2;
// The wish bubble's reach around its centre, in bubble sizes (its pop overshoots a little).
constexpr double wishReach = 1.4;

// Two moments apart by no whole period of anything the pet does by itself.
constexpr double laterMoment = 0.3719;
// The moments a drawing that moves by itself is looked at a step on from, apart by no whole
// period of anything the pet does by itself; the longest and shortest steps of its clock.
constexpr std::array<double, 3> steppedMoments { 0.0, laterMoment, 1.9083 };
constexpr double longestMomentS = 1;
constexpr double shortestMomentS = 1.0 / 64;
// Long enough for every edge that moves by itself to have left its pixels: the largest
// change of a pixel over it is the drawing's own contrast.
constexpr double contrastS = 4;
// The pet size parts are measured at for moving with the body's offset, and the move.
constexpr double shiftMeasureSize = 64;
constexpr QPoint shiftMeasured(2, 3);

QRectF around(QPointF centre, double half)
{
    return { centre.x() - half, centre.y() - half, 2 * half, 2 * half };
}

// What `paint` draws of a pet of `size` on a clear picture `extentCanvas` sizes across, the
// pet's square in its middle; none where that picture would be too large.
template<typename Paint>
QImage drawnAlone(double size, Paint&& paint)
{
    const int side = static_cast<int>(std::ceil(extentCanvas * size));
    if (side <= 0 || side > 4096)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    canvas.translate((side - size) / 2, (side - size) / 2);
    paint(canvas);
    canvas.end();
    return image;
}

// The drive of a pet at rest at `time`.
void putAtRest(EyeDrive& drive, double time)
{
    drive.reset(0.0);
    drive.time = time;
}

// The most any channel of a pixel of `moved` differs from `still` moved by `by`.
int largestChange(const QImage& still, const QImage& moved, QPoint by)
{
    int largest = 0;
    for (int y = 0; y < moved.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(moved.constScanLine(y));
        const int fromY = y - by.y();
        const auto* from = fromY >= 0 && fromY < still.height() ? reinterpret_cast<const QRgb*>(still.constScanLine(fromY)) : nullptr;
        for (int x = 0; x < moved.width(); ++x) {
            const int fromX = x - by.x();
            const QRgb was = from && fromX >= 0 && fromX < still.width() ? from[fromX] : 0;
            const QRgb is = row[x];
            largest = std::max({ largest, std::abs(qAlpha(was) - qAlpha(is)), std::abs(qRed(was) - qRed(is)),
                std::abs(qGreen(was) - qGreen(is)), std::abs(qBlue(was) - qBlue(is)) });
        }
    }
    return largest;
}

// Whether `moved` is `still` moved by `by`, but for a level's rounding.
bool isMovedBy(const QImage& still, const QImage& moved, QPoint by)
{
    constexpr int rounding = 2;
    return largestChange(still, moved, by) <= rounding;
}

}

DeskScene::DeskScene() = default;

const EyeDrive& DeskScene::restDrive()
{
    struct Rest {
        EyeDrive drive;
        Rest() { drive.reset(0.0); }
    };
    static const Rest rest;
    return rest.drive;
}

EyeSceneParams DeskScene::paramsOf(const PetPicture& picture)
{
    return { .config = picture.config,
        .drive = picture.drive,
        .gazeLeft = picture.gazeLeft,
        .gazeRight = picture.gazeRight,
        .scale = faceScale,
        .surface = EyeSurface::widget,
        .paintBackground = false,
        .showWish = false,
        .visitor = picture.visitor,
        .visitorAmount = picture.visitorAmount,
        .visitorOnLeft = picture.visitorOnLeft,
        .spriteParts = picture.spriteParts,
        .onlyMeasured = picture.onlyMeasured,
        .reach = picture.reach,
        .underlay = picture.underlay,
        .momentS = picture.momentS };
}

void DeskScene::paintPet(Canvas& canvas, double size, const PetPicture& picture)
{
    EyeScene::paint(canvas, QSizeF(size, size), paramsOf(picture));
}

void DeskScene::configChanged()
{
    m_reach.forget();
    m_layer.forget();
    m_underlay.forget();
    m_moves.reset();
    m_momentStep.reset();
    m_timed.reset();
    m_shifted.reset();
    m_gridSize.reset();
    ++m_drawings;
}

bool DeskScene::movesByItself(const EyeConfig& config, double size)
{
    if (m_moves && m_movesSize == size)
        return *m_moves;
    m_movesSize = size;
    const auto draw = [&](double time) {
        EyeDrive drive;
        putAtRest(drive, time);
        return drawnAlone(size, [&](Canvas& canvas) {
            paintPet(canvas, size, PetPicture { .config = config, .drive = drive, .spriteParts = SpriteParts::left });
        });
    };
    const QImage now = draw(0.0);
    m_moves = !now.isNull() && now != draw(laterMoment);
    return *m_moves;
}

double DeskScene::momentStepS(const EyeConfig& config, double size)
{
    if (m_momentStep && m_momentStepSize == size)
        return *m_momentStep;
    m_momentStepSize = size;
    m_momentStep = 0.0;
    if (!movesByItself(config, size))
        return 0.0;
    const auto draw = [&](double time) {
        EyeDrive drive;
        putAtRest(drive, time);
        // Excited, a pet's own sways are at their widest and quickest.
        drive.excitement = 1;
        return drawnAlone(
            size, [&](Canvas& canvas) { paintPet(canvas, size, PetPicture { .config = config, .drive = drive }); });
    };
    std::array<QImage, steppedMoments.size()> from;
    for (std::size_t i = 0; i < from.size(); ++i)
        from[i] = draw(steppedMoments[i]);
    if (from[0].isNull())
        return 0.0;
    // The drawing's own contrast, the most a pixel changes once the edges over it have gone
    // by; an edge moved by half a point changes its pixels by half of that.
    int contrast = 0;
    for (std::size_t i = 0; i < from.size(); ++i)
        contrast = std::max(contrast, largestChange(from[i], draw(steppedMoments[i] + contrastS), QPoint()));
    double step = longestMomentS;
    const auto holds = [&](std::size_t i) {
        return 2 * largestChange(from[i], draw(steppedMoments[i] + step), QPoint()) <= contrast;
    };
    while (step > shortestMomentS && !std::ranges::all_of(std::views::iota(std::size_t { 0 }, from.size()), holds))
        step /= 2;
    m_momentStep = step;
    return step;
}

double DeskScene::momentOf(double time, double stepS)
{
    if (!(stepS > 0) || !std::isfinite(time))
        return time;
    return std::floor(time / stepS) * stepS;
}

void DeskScene::look(const DeskSceneFrame& frame, RigLook& out)
{
    out.count = 0;
    if (!frame.model)
        return;
    m_lookCanvas.beginTransformsOnly();
    m_lookCanvas.translate(-frame.windowTopLeft);
    enterPet(m_lookCanvas, frame);
    EyeScene::look(m_lookCanvas, QSizeF(frame.size, frame.size), paramsOf(pictureOf(frame, std::nullopt)), out);
    m_lookCanvas.end();
}

const Pose& DeskScene::lookAhead(const DeskSceneFrame& frame, double laterS, std::span<const double> drift, RigLook& out)
{
    out.count = 0;
    if (!frame.model)
        return m_ahead.pose;
    const EyeDrive& drive = frame.model->drive();
    m_ahead.copyFrom(drive);
    frame.model->poseAhead(laterS, m_ahead.pose);
    m_ahead.time = drive.time + laterS;
    m_ahead.phase = drive.phase + drive.excitement * laterS;
    for (std::size_t i = 0; i < std::min(drift.size(), channelCount); ++i) {
        if (std::isfinite(drift[i]) && drift[i] != 0)
            m_ahead.pose.add(static_cast<Channel>(i), drift[i] * laterS);
    }
    // Drawn in the face's steps, as the pet now is.
    const PetPicture now = pictureOf(frame, std::nullopt);
    m_grid.snap(m_ahead, m_aheadDrawn);
    m_aheadDrawn.time = momentOf(m_aheadDrawn.time, frame.momentS);
    const PetPicture ahead { .config = now.config,
        .drive = m_aheadDrawn,
        .gazeLeft = now.gazeLeft,
        .gazeRight = now.gazeRight,
        .visitorAmount = now.visitorAmount,
        .visitorOnLeft = now.visitorOnLeft,
        .momentS = now.momentS };
    m_lookCanvas.beginTransformsOnly();
    m_lookCanvas.translate(-frame.windowTopLeft);
    enterPet(m_lookCanvas, frame);
    EyeScene::look(m_lookCanvas, QSizeF(frame.size, frame.size), paramsOf(ahead), out);
    m_lookCanvas.end();
    return m_ahead.pose;
}

void DeskScene::paintPetAtRest(Canvas& canvas, double size, const EyeConfig& config)
{
    paintPet(canvas, size, PetPicture { .config = config, .drive = restDrive() });
}

bool DeskScene::isWishing(const EyesModel& model)
{
    const Pose& pose = model.drive().pose;
    return PoseFigures(pose).wishFigure().has_value() && pose[Channel::wish] > visible;
}

double DeskScene::measureExtent(const EyeConfig& config, double size)
{
    if (!(size > 0) || !std::isfinite(size))
        return 0;
    const int pixels = static_cast<int>(std::ceil(extentCanvas * size));
    const double middle = pixels / 2.0;
    double extent = 0;
    const auto measure = [&](const EyeDrive& drive) {
        const QImage picture = desk_snapshot::picture(config, drive, pixels, size, desk_snapshot::Drawn::measured);
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(row[x]) > 0)
                    extent = std::max({ extent, std::abs(x + 0.5 - middle), std::abs(y + 0.5 - middle) });
            }
        }
    };
    measure(restDrive());
    for (const double way : { 1.0, -1.0 }) {
        EyeDrive stretched;
        stretched.reset(0.0);
        Pose& pose = stretched.pose;
        for (const Channel limb : { Channel::armLeft, Channel::armRight, Channel::legLeft, Channel::legRight,
                 Channel::tail, Channel::earLeft, Channel::earRight, Channel::shoulder })
            pose.set(limb, way * (limb == Channel::armRight ? -1.6 : 1.6));
        pose.set(Channel::bodyStretch, measuredStretch * way);
        measure(stretched);
    }
    return extent + 0.5 + extentMargin * size;
}

QRectF DeskScene::petBounds(const DeskSceneFrame& frame)
{
    const double half = frame.size / 2;
    const QPointF centre = frame.petTopLeft - frame.windowTopLeft + QPointF(half, half);
    // Stretched along an axis, the body reaches that much further from its centre.
    const double stretch = frame.model ? std::abs(frame.model->drive().pose[Channel::bodyStretch]) : 0.0;
    const double strained = std::max(1.0, (1 + stretch) / (1 + measuredStretch));
    const double reach
        = strained * std::max({ frame.extent, half, *std::max_element(frame.reach.begin(), frame.reach.end()) });
    // A turned pet sweeps the circle around its corners.
    return around(centre, frame.tiltDeg != 0 ? reach * std::numbers::sqrt2 : reach);
}

QRectF DeskScene::bounds(const DeskSceneFrame& frame)
{
    const QRectF view(QPointF(0, 0), frame.view);
    if (!frame.model)
        return view;
    const double half = frame.size / 2;
    const QPointF centre = frame.petTopLeft - frame.windowTopLeft + QPointF(half, half);
    QRectF area = petBounds(frame);
    const EyesModel& model = *frame.model;
    if (const std::optional<Visit>& visit = model.visit()) {
        const QRectF box = EyeScene::visitorBox(QSizeF(frame.size, frame.size), model.visitorReach(), visit->fromLeft);
        area |= box.translated(centre - QPointF(half, half));
    }
    if (isWishing(model)) {
        const double r = wishUnit * frame.size;
        const QPointF stage = frame.origin - frame.windowTopLeft;
        const QPointF head(frame.anchor.headX, frame.anchor.headTop + wishDrop * r - wishLift * frame.size);
        const WishLayout wish = wishLayout(frame.view, head, r, wishSpacing * r, model.drive().pose[Channel::wish]);
        area |= around(wish.centre + stage, wishReach * wish.size) | QRectF(head + stage, wish.centre + stage).normalized();
    }
    // The bubbles are placed in stage points.
    const QPointF stage = frame.origin - frame.windowTopLeft;
    area |= SayingPainter::bounds(model.saying() ? &*model.saying() : nullptr, frame.anchor).translated(stage);
    area |= DreamBubblePainter::bounds(model.bubbles().dream() ? &*model.bubbles().dream() : nullptr, frame.anchor).translated(stage);
    if (frame.toy)
        area |= around(frame.toy->foot - frame.windowTopLeft, 2 * toyShare * frame.size + 2);
    if (frame.leash)
        area |= leashBounds(frame);
    if (frame.tracesShow)
        area |= frame.traceArea;
    if (frame.visitor) {
        const meet::Friend& visitor = *frame.visitor;
        // Its limbs and props reach beyond its square as far as a measured pet may.
        area |= around(QPointF(visitor.x, visitor.y) - frame.windowTopLeft, visitor.radius * extentCanvas);
    }
    if (frame.noteCard)
        area |= NotePainter::cardArea(cardAnchor(frame), frame.size, frame.view.width()).translated(stage).adjusted(-1, -1, 1, 1);
    if (frame.friendSay) {
        // The whole way the note flies, its hop and its burst.
        const QPointF from = QPointF(frame.friendSay->from.x, frame.friendSay->from.y) - frame.origin;
        const QRectF way = QRectF(from, noteLanding(frame, from.x())).normalized().translated(stage);
        area |= way.adjusted(-frame.size, -frame.size, frame.size, frame.size / 2);
    }
    return area.intersected(view);
}

void DeskScene::paint(Canvas& canvas, const DeskSceneFrame& frame)
{
    // After a change of the face alone, all that lies under it is put back as the last
    // paints left it, the traces and bubbles behind the pet included.
    const bool putsBack = m_underlay.start(canvas, frame.faceAlone);
    if (!frame.model) {
        m_underlay.end();
        return;
    }
    const EyesModel& model = *frame.model;
    const CanvasSave saved(canvas);
    // Window points: desk points less the window's top-left.
    canvas.translate(-frame.windowTopLeft);

    if (!putsBack)
        paintBehindIn(canvas, frame, SpeechBubble::withTheRest);

    {
        const std::optional<EyeConfig> visitor = model.visitor();
        // Drawn directly: on the raster engine, laying pictures of the parts down resampled
        // cost more than drawing them.
        PetPicture picture = pictureOf(frame, visitor);
        m_reach.setWhole(frame.whole);
        picture.reach = &m_reach;
        const auto drawPet = [&](Canvas& on) {
            const CanvasSave pet(on);
            enterPet(on, frame);
            paintPet(on, frame.size, picture);
        };
        if (frame.petLayer && frame.whole && !visitor) {
            // The layer works in window points. The pet's own picture holds nothing of what
            // lies behind it, so no underlay is kept from it.
            const CanvasSave window(canvas);
            canvas.translate(frame.windowTopLeft);
            const QRectF reach = petBounds(frame).adjusted(-layerSlack, -layerSlack, layerSlack, layerSlack);
            m_layer.lay(canvas, frame.petTopLeft - frame.windowTopLeft, reach, !frame.petSame, [&](Canvas& on) {
                on.translate(-frame.windowTopLeft);
                drawPet(on);
            });
        } else {
            m_layer.forget();
            picture.underlay = &m_underlay;
            drawPet(canvas);
        }
    }
    m_underlay.end();
    paintNote(canvas, frame);
}

void DeskScene::paintBehind(Canvas& canvas, const DeskSceneFrame& frame)
{
    if (!frame.model)
        return;
    const CanvasSave saved(canvas);
    canvas.translate(-frame.windowTopLeft);
    paintBehindIn(canvas, frame, sayingApart(frame) ? SpeechBubble::apart : SpeechBubble::withTheRest);
}

bool DeskScene::drawsBehind(const DeskSceneFrame& frame)
{
    if (!frame.model)
        return false;
    const EyesModel& model = *frame.model;
    return frame.tracesShow || frame.toy || frame.leash || frame.visitor || (model.saying() && !sayingApart(frame))
        || isWishing(model) || model.bubbles().dream();
}

std::optional<SayingLook> DeskScene::sayingApart(const DeskSceneFrame& frame)
{
    if (!frame.model)
        return std::nullopt;
    const EyesModel& model = *frame.model;
    if (!model.saying() || isWishing(model) || model.bubbles().dream())
        return std::nullopt;
    std::optional<SayingLook> look = SayingPainter::look(&*model.saying(), frame.anchor);
    if (look)
        look->at += frame.origin - frame.windowTopLeft;
    return look;
}

QRectF DeskScene::sayingBounds(const DeskSceneFrame& frame)
{
    if (!frame.model)
        return {};
    const EyesModel& model = *frame.model;
    return SayingPainter::bounds(model.saying() ? &*model.saying() : nullptr, frame.anchor)
        .translated(frame.origin - frame.windowTopLeft);
}

void DeskScene::paintSaying(Canvas& canvas, const DeskSceneFrame& frame)
{
    if (!frame.model)
        return;
    const EyesModel& model = *frame.model;
    const CanvasSave stage(canvas);
    canvas.translate(frame.origin - frame.windowTopLeft);
    m_saying.paint(canvas, m_glyphs, model.saying() ? &*model.saying() : nullptr, frame.anchor);
}

void DeskScene::paintBehindIn(Canvas& canvas, const DeskSceneFrame& frame, SpeechBubble bubble)
{
    const EyesModel& model = *frame.model;
    paintTraces(canvas, frame);
    if (frame.visitor)
        frame.visitor->paint(canvas, QPointF(0, 0));
    const CanvasSave stage(canvas);
    canvas.translate(frame.origin);
    if (!isWishing(model) && bubble == SpeechBubble::withTheRest)
        m_saying.paint(canvas, m_glyphs, model.saying() ? &*model.saying() : nullptr, frame.anchor);
    paintWish(canvas, frame);
    m_dream.paint(canvas, m_glyphs, model.bubbles().dream() ? &*model.bubbles().dream() : nullptr, frame.anchor);
}

int DeskScene::petPieces(const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps,
    std::span<RigPiece, EyeScene::maxPieces> out)
{
    if (!frame.model)
        return 0;
    const std::optional<EyeConfig> visitor = frame.model->visitor();
    m_lookCanvas.beginTransformsOnly(QTransform::fromScale(pixelRatio, pixelRatio));
    turnPet(m_lookCanvas, frame);
    const int count = EyeScene::pieces(m_lookCanvas, QSizeF(frame.size, frame.size),
        paramsOf(pictureOf(frame, visitor)), steps, out);
    m_lookCanvas.end();
    return count;
}

void DeskScene::paintPetPiece(Canvas& canvas, const DeskSceneFrame& frame, double pixelRatio, const RigPiece& piece)
{
    if (!frame.model)
        return;
    const std::optional<EyeConfig> visitor = frame.model->visitor();
    const CanvasSave saved(canvas);
    canvas.scale(pixelRatio, pixelRatio);
    turnPet(canvas, frame);
    EyeScene::paintPiece(canvas, QSizeF(frame.size, frame.size), paramsOf(pictureOf(frame, visitor)), piece);
}

const std::bitset<PieceSteps::maxParts>& DeskScene::timedParts(const EyeConfig& config, double size)
{
    if (m_timed && m_timedSize == size)
        return *m_timed;
    m_timedSize = size;
    m_timed.emplace();
    if (!movesByItself(config, size))
        return *m_timed;
    const Rig& rig = procedural::rigFor(styleSpec(config.style));
    const std::size_t parts = std::min(rig.parts().size(), m_timed->size());
    EyeDrive now;
    putAtRest(now, 0.0);
    EyeDrive later;
    putAtRest(later, laterMoment);
    for (std::size_t part = 0; part < parts; ++part)
        m_timed->set(part, partAlone(config, size, now, part) != partAlone(config, size, later, part));
    return *m_timed;
}

const std::bitset<PieceSteps::maxParts>& DeskScene::shiftedParts(const EyeConfig& config)
{
    if (m_shifted)
        return *m_shifted;
    m_shifted.emplace();
    const EyeStyleSpec& spec = styleSpec(config.style);
    const Rig& rig = procedural::rigFor(spec);
    EyeDrive still;
    putAtRest(still, 0.0);
    const double unit = restFace(config, shiftMeasureSize).unit;
    if (!(unit > 0))
        return *m_shifted;
    EyeDrive moved;
    putAtRest(moved, 0.0);
    moved.setBodyOffset(still.bodyOffset() + QPointF(shiftMeasured) / unit);
    const std::size_t parts = std::min(rig.parts().size(), m_shifted->size());
    for (std::size_t part = 0; part < parts; ++part) {
        m_shifted->set(part, isMovedBy(partAlone(config, shiftMeasureSize, still, part),
                                 partAlone(config, shiftMeasureSize, moved, part), shiftMeasured));
    }
    return *m_shifted;
}

FaceFrame DeskScene::restFace(const EyeConfig& config, double size)
{
    const EyeDrive& rest = restDrive();
    return FaceFrame::of(QSizeF(size, size), paramsOf(PetPicture { .config = config, .drive = rest }), config,
        styleSpec(config.style), rest.pose);
}

QImage DeskScene::partAlone(const EyeConfig& config, double size, const EyeDrive& drive, std::size_t part)
{
    const Rig& rig = procedural::rigFor(styleSpec(config.style));
    return drawnAlone(size, [&](Canvas& canvas) {
        const RigPiece piece { .part = static_cast<std::int16_t>(part) };
        rig.paintPiece(canvas, QSizeF(size, size), paramsOf(PetPicture { .config = config, .drive = drive }), piece);
    });
}

void DeskScene::enterPet(Canvas& canvas, const DeskSceneFrame& frame)
{
    canvas.translate(frame.petTopLeft);
    turnPet(canvas, frame);
}

void DeskScene::turnPet(Canvas& canvas, const DeskSceneFrame& frame)
{
    const double half = frame.size / 2;
    if (frame.tiltDeg != 0) {
        canvas.translate(half, half);
        canvas.rotate(frame.tiltDeg * std::numbers::pi / 180);
        canvas.translate(-half, -half);
    }
}

PetPicture DeskScene::pictureOf(const DeskSceneFrame& frame, const std::optional<EyeConfig>& visitor)
{
    const EyesModel& model = *frame.model;
    if (m_gridSize != frame.size) {
        m_grid.fit(restFace(model.config, frame.size));
        m_gridSize = frame.size;
    }
    m_grid.snap(model.drive(), m_drawn);
    m_drawn.time = momentOf(m_drawn.time, frame.momentS);
    return PetPicture { .config = model.config,
        .drive = m_drawn,
        .gazeLeft = m_grid.snapPupil(model.gaze().pupilLeft()),
        .gazeRight = m_grid.snapPupil(model.gaze().pupilRight()),
        .visitor = visitor ? &*visitor : nullptr,
        .visitorAmount = model.visitorReach(),
        .visitorOnLeft = model.visit() ? model.visit()->fromLeft : true,
        .momentS = frame.momentS };
}

QPointF DeskScene::cardAnchor(const DeskSceneFrame& frame)
{
    if (frame.noteCard && frame.noteCard->overFriend && frame.visitor) {
        const meet::Friend& visitor = *frame.visitor;
        return QPointF(visitor.x, visitor.y - visitor.radius) - frame.origin;
    }
    return { frame.anchor.headX, frame.anchor.headTop };
}

QPointF DeskScene::noteLanding(const DeskSceneFrame& frame, double fromX)
{
    const double half = frame.size / 2;
    const QPointF centre = frame.petTopLeft - frame.origin + QPointF(half, half);
    return NotePainter::landing(centre, frame.reach[1], fromX);
}

void DeskScene::paintNote(Canvas& canvas, const DeskSceneFrame& frame)
{
    if (!frame.noteCard && !frame.friendSay)
        return;
    const CanvasSave stage(canvas);
    canvas.translate(frame.origin);
    if (const FriendSay* say = frame.friendSay) {
        const QPointF from = QPointF(say->from.x, say->from.y) - frame.origin;
        if (const std::optional<NoteFlight> flight
            = NotePainter::flight(from, noteLanding(frame, from.x()), frame.nowMs - say->startMs, frame.size))
            m_note.paintFlight(canvas, m_glyphs, say->text, *flight);
    }
    if (frame.noteCard && frame.noteCard->untilMs >= frame.nowMs)
        m_note.paintCard(canvas, frame.noteCard->text, cardAnchor(frame), frame.size, frame.view.width());
}

void DeskScene::paintTraces(Canvas& canvas, const DeskSceneFrame& frame)
{
    {
        // The traces draw in window points of the stage: desk points less its origin.
        const CanvasSave stage(canvas);
        canvas.translate(frame.origin);
        if (frame.streaks)
            frame.streaks->paint(canvas, frame.origin);
        if (frame.marks)
            frame.marks->paint(canvas, frame.origin);
    }
    if (frame.toy) {
        const GroundToy& toy = *frame.toy;
        const double s = toyShare * frame.size;
        if (!toy.glyph.empty())
            find_painter::paintFindAt(canvas, m_glyphs, toy.glyph, toy.foot, s, toy.amount);
        else
            paintKeepsakeAt(canvas, toy.prop, toy.foot, s, toy.amount);
    }
    if (frame.leash && frame.leash->rope) {
        const LeashDrawing& leash = *frame.leash;
        m_leash.paint(canvas, *leash.rope, leash.radiusAt, leash.ink, leash.peg.x(), leash.peg.y(), leash.collar.x(),
            leash.collar.y(), leash.length);
    }
}

QRectF DeskScene::leashBounds(const DeskSceneFrame& frame)
{
    const LeashDrawing& leash = *frame.leash;
    QRectF area = around(leash.peg, LeashPainter::pegReach);
    if (leash.rope) {
        const Rope::Points& xs = leash.rope->xs();
        const Rope::Points& ys = leash.rope->ys();
        const auto [left, right] = std::minmax_element(xs.begin(), xs.end());
        const auto [top, bottom] = std::minmax_element(ys.begin(), ys.end());
        // The rope is bent onto the collar: each point moves by at most the collar's offset
        // from the rope's last point.
        const QRectF rope(QPointF(*left, *top), QPointF(*right, *bottom));
        area |= rope | rope.translated(leash.collar - QPointF(xs.back(), ys.back()));
    }
    return area.adjusted(-LeashPainter::ropeReach, -LeashPainter::ropeReach, LeashPainter::ropeReach,
                   LeashPainter::ropeReach)
        .translated(-frame.windowTopLeft);
}

void DeskScene::paintWish(Canvas& canvas, const DeskSceneFrame& frame)
{
    const Pose& pose = frame.model->drive().pose;
    const std::optional<Want> want = PoseFigures(pose).wishFigure();
    const double amount = pose[Channel::wish];
    if (!want || !(amount > visible))
        return;
    const double r = wishUnit * frame.size;
    const QPointF head(frame.anchor.headX, frame.anchor.headTop + wishDrop * r - wishLift * frame.size);
    pemmo::paintWish(canvas, frame.view, head, *want, r, wishSpacing * r, amount);
}

}
