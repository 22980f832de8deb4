#include "pet/rig/rig.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/face_underlay.h"
#include "pet/rig/keyed_eye.h"
#include "pet/rig/part_reach.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/pixel_rect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

namespace pemmo {

namespace {

// Face scale or stretch this close to rest leaves the body untransformed.
constexpr double restTolerance = 0.001;

// Walks the canvas between the nested layers one step at a time, saving on the way in
// and restoring on the way out.
class LayerWalk {
public:
    LayerWalk(Canvas& canvas, const FaceFrame& frame, const Pose& pose)
        : m_canvas(canvas)
        , m_pivot(frame.centre)
        , m_faceScale(pose[Channel::faceScale])
        , m_stretch(pose[Channel::bodyStretch])
        , m_axis(pose[Channel::bodyStretchAxis])
        , m_tilt(pose[Channel::headTilt])
        , m_bodyActive(std::abs(m_faceScale - 1) > restTolerance || std::abs(m_stretch) > restTolerance)
    {
    }

    void moveTo(PartLayer wanted)
    {
        while (m_current != wanted) {
            switch (m_current) {
            case PartLayer::scene:
                enterBody();
                break;
            case PartLayer::body:
                if (wanted == PartLayer::features)
                    enterFeatures();
                else
                    leaveBody();
                break;
            case PartLayer::features:
                m_canvas.restore();
                m_current = PartLayer::body;
                break;
            }
        }
    }

private:
    void enterBody()
    {
        if (m_bodyActive) {
            m_canvas.save();
            m_canvas.translate(m_pivot);
            m_canvas.scale(m_faceScale, m_faceScale);
            if (std::abs(m_stretch) > restTolerance) {
                // Lengthens along the axis and thins across it, keeping the area.
                m_canvas.rotate(m_axis);
                m_canvas.scale(1 + m_stretch, 1 / (1 + m_stretch));
                m_canvas.rotate(-m_axis);
            }
            m_canvas.translate(-m_pivot);
        }
        m_current = PartLayer::body;
    }

    void leaveBody()
    {
        if (m_bodyActive)
            m_canvas.restore();
        m_current = PartLayer::scene;
    }

    void enterFeatures()
    {
        m_canvas.save();
        if (m_tilt != 0) {
            m_canvas.translate(m_pivot);
            m_canvas.rotate(m_tilt);
            m_canvas.translate(-m_pivot);
        }
        m_current = PartLayer::features;
    }

    Canvas& m_canvas;
    QPointF m_pivot;
    double m_faceScale;
    double m_stretch;
    double m_axis;
    double m_tilt;
    bool m_bodyActive;
    PartLayer m_current = PartLayer::scene;
};

// The wallpaper picture covers the canvas, zoomed and panned as the settings say.
void drawWallpaper(Canvas& canvas, QSizeF size, const EyeConfig& config, const QImage& image)
{
    const double w = size.width();
    const double h = size.height();
    const double k = std::max(w / image.width(), h / image.height()) * std::max(1.0, config.backgroundZoom);
    const double drawnW = image.width() * k;
    const double drawnH = image.height() * k;
    const double panX = config.backgroundMode == 1 ? clampTo(config.backgroundPanX, -1.0, 1.0) : 0.0;
    const double panY = clampTo(config.backgroundPanY, -1.0, 1.0);
    const QRectF target((w - drawnW) / 2 + panX * (drawnW - w) / 2, (h - drawnH) / 2 + panY * (drawnH - h) / 2,
        drawnW, drawnH);
    canvas.drawImageRect(image, QRectF(image.rect()), target, Paint { .filter = FilterQuality::medium });
}

void drawBackground(Canvas& canvas, QSizeF size, const EyeSceneParams& params)
{
    const EyeConfig& config = params.config;
    canvas.drawRect(QRectF(QPointF(0, 0), size), Paint::fill(config.background()));
    if (params.surface != EyeSurface::wallpaper || config.backgroundImage.empty())
        return;
    const QImage* image = Textures::instance().getFile(config.backgroundImage);
    if (image && !image->isNull())
        drawWallpaper(canvas, size, config, *image);
}

}

ChannelSet Rig::channels() const
{
    ChannelSet all;
    for (const Part& part : m_parts) {
        if (part.renderer)
            all |= part.renderer->channels();
    }
    return all;
}

namespace {

PartContext contextOf(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const EyeStyleSpec& spec)
{
    const EyeDrive& drive = params.drive;
    Scene scene = Scene::of(drive);
    scene.momentS = params.momentS;
    return PartContext {
        .canvas = canvas,
        .frame = FaceFrame::of(size, params, params.config, spec, drive.pose),
        .config = params.config,
        .spec = spec,
        .pose = drive.pose,
        .basePose = drive.rest,
        .scene = scene,
        .gazeLeft = params.gazeLeft,
        .gazeRight = params.gazeRight,
        .paintBackground = params.paintBackground,
    };
}

// The device pixels a sprite may cover: its bounds turned from no bend to all of it (each
// point of a bent piece turns along an arc between the two), the arc's bulge and the
// edges' ink around them.
QRectF areaOf(const PartSprite& sprite, const QTransform& toDevice)
{
    constexpr double inkPx = 2;
    QRectF area = toDevice.mapRect(sprite.bounds);
    if (sprite.bend != 0) {
        area |= (QTransform().rotateRadians(sprite.bend) * toDevice).mapRect(sprite.bounds);
        const QRectF& b = sprite.bounds;
        const double reach = std::max({ std::hypot(b.left(), b.top()), std::hypot(b.right(), b.top()),
                                 std::hypot(b.left(), b.bottom()), std::hypot(b.right(), b.bottom()) })
            * std::sqrt(std::abs(toDevice.determinant()));
        // A picture drawn at another bend turns by the difference, within the slack.
        const double bulge = reach * (1 - std::cos(std::min(std::abs(sprite.bend), std::numbers::pi) / 2) + sprite.bendSlack);
        area.adjust(-bulge, -bulge, bulge, bulge);
    }
    return area.adjusted(-inkPx, -inkPx, inkPx, inkPx);
}

bool skipped(const Part& part, const EyeSceneParams& params)
{
    return !part.renderer || (part.kind == PartKind::wish && !params.showWish);
}

using Sprites = std::array<PartSprite, PartRenderer::maxSprites>;

// Visits every part to be drawn in order, with the canvas in the part's layer. A canvas of
// no width or height, or a wallpaper without its character, visits none.
template<typename Visit>
void walk(const std::vector<Part>& parts, Canvas& canvas, QSizeF size, const EyeSceneParams& params, Visit&& visit)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    if (params.surface == EyeSurface::wallpaper && !params.config.wallpaperCharacter)
        return;
    const PartContext context = contextOf(canvas, size, params, styleSpec(params.config.style));
    LayerWalk layers(canvas, context.frame, params.drive.pose);
    for (const Part& part : parts) {
        if (skipped(part, params))
            continue;
        layers.moveTo(part.renderer->layer());
        visit(part, context);
    }
    layers.moveTo(PartLayer::scene);
}

// The device pixels a part that tells its reach may cover, room for rounding included.
QRectF toldArea(const QRectF& reach, const QTransform& toDevice)
{
    constexpr double roundingPx = 1;
    if (reach.isEmpty())
        return {};
    return toDevice.mapRect(reach).adjusted(-roundingPx, -roundingPx, roundingPx, roundingPx);
}

// Whether any of `sprites` lands on the canvas's clip.
bool spritesReachClip(const Canvas& canvas, std::span<const PartSprite> sprites)
{
    const QRectF clip(canvas.deviceClipBounds());
    return std::any_of(sprites.begin(), sprites.end(),
        [&](const PartSprite& sprite) { return areaOf(sprite, sprite.place * canvas.transform()).intersects(clip); });
}

// Whether a part in the canvas's clip is drawn in a paint of an area: a part made of sprites
// by where its sprites land now, one that tells its reach by that reach now, any other by
// where it reached in the last whole paint (the face's parts change between whole paints).
bool reachesClip(const Part& part, const PartContext& context, const PartReach& reach, Sprites& sprites)
{
    const Canvas& canvas = context.canvas;
    const int count = part.renderer->sprites(context, sprites);
    if (count > 0)
        return spritesReachClip(canvas, std::span(sprites).first(static_cast<std::size_t>(count)));
    if (const std::optional<QRectF> told = part.renderer->reach(context))
        return toldArea(*told, canvas.transform()).intersects(QRectF(canvas.deviceClipBounds()));
    return !reach.leavesOut(&part, canvas);
}

// Where a part that is one of the face's (drawn directly and telling its reach) may draw,
// device pixels of the canvas as it stands in the part's layer; none for any other part.
std::optional<QRectF> faceReach(const Part& part, const PartContext& context, Sprites& sprites)
{
    const std::optional<QRectF> reach = part.renderer->reach(context);
    if (!reach || part.renderer->sprites(context, sprites) > 0)
        return std::nullopt;
    return toldArea(*reach, context.canvas.transform());
}

// Draws a part itself. In a paint of an area it is left out where it reaches nowhere near
// the area.
void paintPart(const Part& part, const PartContext& context, PartReach* reach, Sprites& sprites)
{
    if (!reach) {
        part.renderer->paint(context);
        return;
    }
    Canvas& canvas = context.canvas;
    if (!reach->isWhole() && !reachesClip(part, context, *reach, sprites))
        return;
    (void)canvas.takeDrawn();
    part.renderer->paint(context);
    reach->note(&part, canvas, canvas.takeDrawn());
}

}

void Rig::paint(Canvas& canvas, QSizeF size, const EyeSceneParams& params) const
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    FaceUnderlay* const underlay = params.underlay;
    const bool putsBack = underlay && underlay->putsBack();
    if (params.paintBackground && !putsBack)
        drawBackground(canvas, size, params);
    Sprites sprites;
    // Where the face's parts may draw, for keeping what lies under them.
    QRectF face;
    if (underlay && !putsBack) {
        walk(m_parts, canvas, size, params, [&](const Part& part, const PartContext& context) {
            face |= faceReach(part, context, sprites).value_or(QRectF());
        });
    }
    bool atFace = false;
    walk(m_parts, canvas, size, params, [&](const Part& part, const PartContext& context) {
        if (underlay && !atFace && faceReach(part, context, sprites)) {
            atFace = true;
            underlay->atFace(canvas, face);
        }
        // Everything drawn before the face is put back as it was.
        if (putsBack && !atFace)
            return;
        if (params.spriteParts == SpriteParts::left && part.renderer->sprites(context, sprites) > 0)
            return;
        if (params.onlyMeasured) {
            if (const std::optional<QRectF> ink = part.renderer->inkBox(context)) {
                context.canvas.drawRect(*ink, Paint::fill(0xFF000000));
                return;
            }
        }
        paintPart(part, context, params.reach, sprites);
    });
    if (putsBack && !atFace)
        underlay->atFace(canvas, QRectF());
}

void Rig::look(Canvas& canvas, QSizeF size, const EyeSceneParams& params, RigLook& out) const
{
    out.count = 0;
    out.drawn = capability::bodyChannels();
    out.faceArea = QRectF();
    out.toldCount = 0;
    out.eyesTell = true;
    ChannelSet told;
    ChannelSet untold;
    Sprites sprites;
    walk(m_parts, canvas, size, params, [&](const Part& part, const PartContext& context) {
        const int count = part.renderer->sprites(context, sprites);
        if (count == 0) {
            const ChannelSet read = part.renderer->channels();
            const bool eye = part.kind == PartKind::eyeLeft || part.kind == PartKind::eyeRight;
            out.drawn |= read;
            const std::optional<QRectF> reach = part.renderer->reach(context);
            if (reach && out.toldCount < RigLook::maxTold) {
                told |= read;
                const QRectF area = toldArea(*reach, canvas.transform());
                out.faceArea |= area;
                out.told[static_cast<std::size_t>(out.toldCount++)] = { read, eye, area };
            } else {
                untold |= read;
                out.eyesTell = out.eyesTell && !eye;
            }
        }
        for (int i = 0; i < count && out.count < RigLook::maxSprites; ++i) {
            const PartSprite& sprite = sprites[static_cast<std::size_t>(i)];
            const QTransform toDevice = sprite.place * canvas.transform();
            // A bend shows as a turn of the whole picture, as it is laid down.
            const QTransform bent = QTransform().rotateRadians(sprite.bend) * toDevice;
            out.sprites[static_cast<std::size_t>(out.count++)] = { bent.map(sprite.bounds.topLeft()),
                bent.map(sprite.bounds.bottomRight()), sprite.key, areaOf(sprite, toDevice) };
        }
    });
    out.face = told & ~untold & ~capability::bodyChannels();
}

namespace {

bool isEye(PartKind kind)
{
    return kind == PartKind::eyeLeft || kind == PartKind::eyeRight;
}

bool isWeather(PartKind kind)
{
    return kind == PartKind::weatherBehind || kind == PartKind::weatherFront;
}

// The key of a part drawn whole: where it lies and turns, the face's layout, the channels
// it reads and the rest pose's motifs (a mouth starts from the resting one); an eye's own
// pupil and the scene's offset it follows; the weather's effect and strength, and its moment
// while something falls; the moment for a part that changes with it by itself.
std::uint64_t wholeKey(const Part& part, std::size_t index, const PartContext& context, const PieceSteps& steps,
    double unitPx, QPointF origin)
{
    PieceKey key(steps);
    key.add(static_cast<std::uint64_t>(index)).addLinear(context.canvas.transform()).addPhase(origin);
    const FaceFrame& frame = context.frame;
    if (index < steps.shifted.size() && steps.shifted.test(index)) {
        // The body's offset is where the part lies; the features' own offset still counts.
        const double step = unitPx > 0 ? steps.pixel / unitPx : 0.0;
        key.add(frame.centre, step).add(frame.featureOffset - frame.bodyOffset, step);
    } else {
        key.add(frame, unitPx);
    }
    key.add(context.pose, part.renderer->channels()).add(context.basePose.motifSum());
    const Scene& scene = context.scene;
    // An eye follows its own pupil alone.
    if (isEye(part.kind))
        key.add(part.kind == PartKind::eyeLeft ? context.gazeLeft : context.gazeRight, steps.pupil).add(scene.offset, steps.pupil);
    if (isWeather(part.kind)) {
        constexpr double amountStep = 0.01;
        key.add(static_cast<std::uint64_t>(scene.effect)).add(scene.intensity, amountStep).add(scene.ambientEnergy, amountStep);
        if (scene.effect != AmbientEffect::none)
            key.add(scene.time, 0.0);
    }
    if (index < steps.timed.size() && steps.timed.test(index))
        key.add(scene.time, 0.0);
    return key.value();
}

// A bending sprite drawn alone in its own units at a bend in steps of its slack, and laid
// turned by what is left of the bend: its pictures serve every bend of its sway once drawn.
// The picture samples its own units more finely than the device does (`fineness` times
// over its area, `unplacedFineness` for a part's sprite, rounded up to a quarter octave, so
// that a change of the pet's scale within it keeps them; a squash keeps the area, and along
// its long side leaves the picture at least half as fine again as the device), so that the
// one resampling laying it adds too little to tell. A picture that would be larger than
// `unplacedBytes` is drawn less finely, a quarter octave at a time, down to
// `leastFineness`, where a large pet's limbs still lay among pictures of a few bends; one
// larger still is drawn where it lies. A sprite that does not bend (a body) has one picture
// for every frame, which may be larger.
constexpr double unplacedFineness = 2.5;
constexpr double leastFineness = 1.5;
constexpr double unplacedBytes = 192 << 10;
constexpr double unbentBytes = 2 << 20;

std::optional<RigPiece> unplacedPiece(const PartSprite& sprite, const QTransform& placed, const QTransform& drawnIn,
    std::size_t index, int i, double fineness)
{
    // Device pixels per own unit, over the area: a squash, which keeps the area, keeps the
    // picture's fineness, so that a squashing pet lays the pictures drawn unsquashed.
    const double stretch = std::sqrt(std::abs(placed.determinant()));
    const bool bends = sprite.bendSlack > 0;
    if (!(stretch > 0) || (!bends && sprite.bend != 0))
        return std::nullopt;
    // The steps are the slack rounded down to a quarter octave, so that they stay put while
    // the slack changes with the body's squash.
    const double step = bends ? std::exp2(std::floor(std::log2(sprite.bendSlack) * 4) / 4) : 0.0;
    const double bend = bends ? std::round(sprite.bend / step) * step : 0.0;
    // Where the bent drawing may lie, own units: its bounds, and turned by the bend.
    const QRectF own = sprite.bounds | QTransform().rotateRadians(bend).mapRect(sprite.bounds);
    // The finest quarter octave whose picture keeps within the bytes; it follows the bend
    // only by its step, so that a bend shown again finds its picture.
    const double ownBytes = own.width() * own.height() * 4;
    const double fits = std::floor(std::log2((bends ? unplacedBytes : unbentBytes) / ownBytes) / 2 * 4) / 4;
    const double octaves = std::min(std::ceil(std::log2(fineness * stretch) * 4) / 4, fits);
    if (octaves < std::log2(std::min(fineness, sprite.leastFineness > 0 ? sprite.leastFineness : leastFineness) * stretch))
        return std::nullopt;
    const double scale = std::exp2(octaves);
    const QTransform ownToPicture = QTransform::fromTranslate(-own.left(), -own.top()) * QTransform::fromScale(scale, scale);
    RigPiece piece { .part = static_cast<std::int16_t>(index), .sprite = static_cast<std::int16_t>(i) };
    piece.key = SpriteKey()
                    .add(static_cast<std::uint64_t>(index))
                    .add(static_cast<std::uint64_t>(i))
                    .add(sprite.key)
                    .add(bend)
                    .add(octaves)
                    .value();
    piece.area = QRectF(QPointF(0, 0), own.size() * scale);
    piece.unplaced = true;
    piece.averaged = sprite.ofPaths;
    piece.bend = bend;
    piece.ownToPicture = ownToPicture * drawnIn.inverted();
    piece.laid = ownToPicture.inverted() * QTransform().rotateRadians(sprite.bend - bend) * placed;
    return piece;
}

// A keyed eye on a squashed, leaning or swaying body drawn alone in the units of its layer
// over where it may draw, finer than it shows, and laid by the layer's transform: about its
// reach it draws alike wherever it lies and however the body squashes, leans or sways, so
// a travelling or acting pet lays the eyes it drew before. Its key holds all else the eye reads: its channels and pupil and the
// face's sizes, each in steps that move the drawing by a step of `pixel` where it shows.
// None where a crease would keep its width in device pixels, which a finer drawing would
// thin. Only the keyed eye, of outlines filled and stroked alone, looks laid as it looks
// drawn where it lies; laid, some layered eyes (glows, scan lines, pixel cells, or over a
// heart laid itself) stray past the look's tolerance.
// An eye changes with its lids and pupils far more often than a limb with its swing, so its
// picture is drawn only as finely as keeps its look: a picture's cost grows as the square
// of its fineness.
constexpr double laidEyeFineness = 1.5;

std::optional<RigPiece> laidEye(const Part& part, std::size_t index, const PartContext& context, const PieceSteps& steps,
    const QRectF& reach, const QTransform& drawnIn)
{
    const QTransform& toDevice = context.canvas.transform();
    const double stretch = std::sqrt(std::abs(toDevice.determinant()));
    const FaceFrame& frame = context.frame;
    // Unturned and unsquashed, an eye is drawn where it lies: only a squash or a turn
    // changes from frame to frame, and a picture drawn where it lies is cheaper and sharper.
    const bool plainScale = toDevice.m12() == 0 && toDevice.m21() == 0 && toDevice.m11() == toDevice.m22();
    if (plainScale || !dynamic_cast<const KeyedEyePart*>(part.renderer.get()) || !(stretch > 0)
        || !std::isfinite(stretch) || reach.isEmpty() || face_ink::creaseHeldInPixels(context.spec, frame, context.canvas))
        return std::nullopt;
    const double step = steps.pixel / stretch;
    PieceKey key(steps);
    key.add(static_cast<std::uint64_t>(index)).add(static_cast<std::uint64_t>(frame.surface));
    for (const double length : { frame.unit, frame.eyeRadius, frame.eyeSpacing, frame.bodyRadius, frame.eyeLift })
        key.add(length, step);
    key.add(context.pose, part.renderer->channels()).add(context.basePose.motifSum());
    const Scene& scene = context.scene;
    key.add(part.kind == PartKind::eyeLeft ? context.gazeLeft : context.gazeRight, steps.pupil).add(scene.offset, steps.pupil);
    if (index < steps.timed.size() && steps.timed.test(index))
        key.add(scene.time, 0.0);
    const PartSprite sprite { .bounds = reach, .key = key.value(), .unplaced = true, .ofPaths = true };
    return unplacedPiece(sprite, toDevice, drawnIn, index, -1, laidEyeFineness);
}

}

int Rig::pieces(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const PieceSteps& steps,
    std::span<RigPiece, maxPieces> out) const
{
    int count = 0;
    // Device pixels per unit of the scene, where the face is laid out.
    const double unitPx = std::sqrt(std::abs(canvas.transform().determinant()));
    const double bendStep = steps.reachPx > 0 ? steps.pixel / steps.reachPx : 0.0;
    const QTransform drawnIn = canvas.transform();
    Sprites sprites;
    walk(m_parts, canvas, size, params, [&](const Part& part, const PartContext& context) {
        const auto index = static_cast<std::size_t>(&part - m_parts.data());
        const QTransform toDevice = context.canvas.transform();
        const int spriteCount = part.renderer->sprites(context, sprites);
        for (int i = 0; i < spriteCount && count < maxPieces; ++i) {
            const PartSprite& sprite = sprites[static_cast<std::size_t>(i)];
            const QTransform placed = sprite.place * toDevice;
            const QPointF origin(placed.dx(), placed.dy());
            if (sprite.picture && sprite.bend == 0 && !sprite.picture->isNull()) {
                const QImage& picture = *sprite.picture;
                const QRectF& over = sprite.bounds;
                const QTransform laid = QTransform(over.width() / picture.width(), 0, 0, over.height() / picture.height(),
                                            over.left(), over.top())
                    * placed;
                out[static_cast<std::size_t>(count++)] = { static_cast<std::int16_t>(index), static_cast<std::int16_t>(i),
                    SpriteKey().add(static_cast<std::uint64_t>(picture.cacheKey())).value(), areaOf(sprite, placed), origin,
                    false, &picture, laid };
                continue;
            }
            if (sprite.unplaced) {
                if (const std::optional<RigPiece> piece = unplacedPiece(sprite, placed, drawnIn, index, i, unplacedFineness)) {
                    out[static_cast<std::size_t>(count++)] = *piece;
                    continue;
                }
            }
            PieceKey key(steps);
            key.add(static_cast<std::uint64_t>(index)).add(static_cast<std::uint64_t>(i)).add(sprite.key);
            key.addLinear(placed).addPhase(origin).add(sprite.bend, bendStep);
            out[static_cast<std::size_t>(count++)] = { static_cast<std::int16_t>(index), static_cast<std::int16_t>(i),
                key.value(), areaOf(sprite, placed), origin, true };
        }
        if (spriteCount > 0 || count >= maxPieces)
            return;
        const std::optional<QRectF> reach = part.renderer->reach(context);
        if ((reach && reach->isEmpty()) || !part.renderer->shows(context)) {
            // Drawn once, as nothing, wherever it lies.
            constexpr std::uint64_t nothing = 0x6e6f7468696e67;
            out[static_cast<std::size_t>(count++)] = { static_cast<std::int16_t>(index), -1,
                SpriteKey().add(static_cast<std::uint64_t>(index)).add(nothing).value(), QRectF(), QPointF(), false };
            return;
        }
        if (reach && isEye(part.kind)) {
            if (const std::optional<RigPiece> piece = laidEye(part, index, context, steps, *reach, drawnIn)) {
                out[static_cast<std::size_t>(count++)] = *piece;
                return;
            }
        }
        const bool shifted = index < steps.shifted.size() && steps.shifted.test(index);
        const QPointF origin = toDevice.map(shifted ? context.frame.bodyOffset : QPointF());
        out[static_cast<std::size_t>(count++)] = { static_cast<std::int16_t>(index), -1,
            wholeKey(part, index, context, steps, unitPx, origin), reach ? toldArea(*reach, toDevice) : QRectF(), origin,
            true };
    });
    return count;
}

void Rig::paintPiece(Canvas& canvas, QSizeF size, const EyeSceneParams& params, const RigPiece& piece) const
{
    const QTransform drawnIn = canvas.transform();
    walk(m_parts, canvas, size, params, [&](const Part& part, const PartContext& context) {
        if (&part - m_parts.data() != piece.part)
            return;
        if (piece.unplaced && piece.sprite >= 0) {
            part.renderer->paintSpriteUnplaced(context, piece.sprite, piece.bend, piece.ownToPicture * drawnIn);
        } else if (piece.unplaced) {
            // A part drawn whole is drawn alone in the units of its layer.
            Canvas& layer = context.canvas;
            const CanvasSave saved(layer);
            layer.concat(piece.ownToPicture * drawnIn * layer.transform().inverted());
            part.renderer->paint(context);
        } else if (piece.sprite >= 0) {
            part.renderer->paintSprite(context, piece.sprite);
        } else {
            part.renderer->paint(context);
        }
    });
}

}
