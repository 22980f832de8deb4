/*
 * Draws shapes, images, text and meshes through QPainter, adding what it lacks here: anti-aliased
 * clips, and layers with opacity, blend mode and blur. Drawing goes to the root painter until a
 * layer or soft clip opens an offscreen surface; later drawing lands there, and closing its frame
 * lays the result on the surface beneath. The frame stack pairs these openings with saves, so
 * frames close strictly from the top. Clip bounds and drawn areas are kept in root device pixels,
 * and each surface subtracts its own origin. Drawing needs a begin() first, and end() closes
 * whatever is still open; a transforms-only session tracks saves and transforms without a painter.
 */
#include "toolkit/canvas.h"

#include "toolkit/gradient.h"
#include "toolkit/mesh_raster.h"
#include "toolkit/numbers.h"
#include "toolkit/opaque_pixels.h"
#include "toolkit/pixel_copy.h"

#include <QFont>
#include <QPaintDevice>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pemmo {

namespace {

constexpr double degPerRad = 180.0 / std::numbers::pi;

QPainter::CompositionMode compositionOf(BlendMode blend)
{
    switch (blend) {
    case BlendMode::srcOver: return QPainter::CompositionMode_SourceOver;
    case BlendMode::src: return QPainter::CompositionMode_Source;
    case BlendMode::clear: return QPainter::CompositionMode_Clear;
    case BlendMode::srcIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::srcATop: return QPainter::CompositionMode_SourceAtop;
    case BlendMode::dstIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::dstOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::dstOver: return QPainter::CompositionMode_DestinationOver;
    case BlendMode::plus: return QPainter::CompositionMode_Plus;
    case BlendMode::screen: return QPainter::CompositionMode_Screen;
    case BlendMode::multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::darken: return QPainter::CompositionMode_Darken;
    case BlendMode::lighten: return QPainter::CompositionMode_Lighten;
    }
    // A value outside the listed modes falls back to source-over.
    return QPainter::CompositionMode_SourceOver;
}

// How much a transform scales lengths on average (blur radii follow it).
double lengthScale(const QTransform& t)
{
    // The determinant is the factor for areas, so its root is the one for lengths: scaling by 2
    // and 8 gives 16, hence 4. The absolute value lets mirrored transforms through.
    return std::sqrt(std::abs(t.determinant()));
}

// The pixel rectangle around a mapped local one. A rotated rectangle yields the upright box around
// it, and a result that is not finite yields an empty rectangle.
QRect deviceRectOf(const QTransform& t, const QRectF& local)
{
    const QRectF mapped = t.mapRect(local);
    if (!std::isfinite(mapped.left()) || !std::isfinite(mapped.top()) || !std::isfinite(mapped.width())
        || !std::isfinite(mapped.height()))
        return {};
    // Far beyond any device; keeps the int conversion defined.
    const QRectF limited = mapped.intersected(QRectF(-1e6, -1e6, 2e6, 2e6));
    // Rounds outwards so partly covered pixels count: a span from 0.2 to 3.5 becomes pixels 0 to
    // 3.
    return limited.toAlignedRect();
}

bool isWhole(double v)
{
    // The tolerance absorbs rounding left by matrix products. NaN and infinity fail the
    // comparison, so they are not whole.
    return std::abs(v - std::round(v)) < 1e-9;
}

// Expects a non-empty area inside a 4-byte-per-pixel image; a negative width would become a huge
// byte count.
void clearRect(QImage& image, QRect area)
{
    const auto bytes = static_cast<std::size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(image.scanLine(y) + area.left() * 4, 0, bytes);
}

// Grows a kept image to hold `size` (never shrinks it, so sizes that come and go reuse it).
void ensureImage(QImage& image, QSize size)
{
    if (image.width() >= size.width() && image.height() >= size.height())
        return;
    // Each side grows on its own: a 100 x 50 image asked to hold 60 x 80 becomes 100 x 80. The old
    // pixels are dropped and the new ones are uninitialised, so users must clear or overwrite the
    // part they need.
    image = QImage(std::max(image.width(), size.width()), std::max(image.height(), size.height()),
        QImage::Format_ARGB32_Premultiplied);
}

// p x (256 - w) + q x w, over 256, per channel: two opaque pixels stay opaque.
inline std::uint32_t lerpPixel(std::uint32_t p, std::uint32_t q, std::uint32_t w)
{
    // w runs from 0 to 256, so the two weights add up to exactly 256.
    const std::uint32_t iw = 256 - w;
    // Two channels share one word, each with 16 bits of room. A weighted sum is at most 255 x 256
    // = 65280, so nothing carries into the neighbour. Blending 255 towards 0 with w = 64 gives 255
    // x 192 >> 8 = 191.
    const std::uint32_t rb = (((p & 0x00FF00FF) * iw + (q & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    // These channels were shifted down before multiplying, so their results already sit in the
    // high bytes and need no shift back.
    const std::uint32_t ag = (((p >> 8) & 0x00FF00FF) * iw + ((q >> 8) & 0x00FF00FF) * w) & 0xFF00FF00;
    return rb | ag;
}

// Lays `area` of `drawn` over `backdrop` (at `at`) through an alpha mask of the same
// pixels: backdrop x (1 - m) + drawn x m, per pixel.
void mergeThroughMask(QImage& backdrop, QPoint at, const QImage& drawn, const QImage& mask, QRect area, ClipOp op)
{
    // The area is in the coordinates that drawn and mask share; at is where their pixel (0, 0)
    // falls in the backdrop. A difference clip keeps what lies outside the shape, so its coverage
    // is inverted.
    const bool inverted = op == ClipOp::difference;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(backdrop.scanLine(at.y() + y)) + at.x() + area.left();
        const auto* in = reinterpret_cast<const std::uint32_t*>(drawn.constScanLine(y)) + area.left();
        const auto* coverage = reinterpret_cast<const std::uint32_t*>(mask.constScanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            const std::uint32_t alpha = coverage[x] >> 24;
            const std::uint32_t m = inverted ? 255u - alpha : alpha;
            if (m == 255)
                out[x] = in[x];
            else if (m != 0) {
                // Stretches 0..255 to the 0..256 that lerpPixel expects: 127 stays 127, while 128
                // becomes 129. Zero and 255 were dealt with above, without blending.
                out[x] = lerpPixel(out[x], in[x], m + (m >> 7));
            }
        }
    }
}

// Whether a layer laid down with `blend` leaves the pixels under its transparent parts as
// they were; then only the parts drawn on need laying down.
bool keepsUnderTransparent(BlendMode blend)
{
    switch (blend) {
    case BlendMode::src:
    case BlendMode::clear:
    case BlendMode::srcIn:
    case BlendMode::dstIn:
        // A transparent source erases the destination in these modes, so the whole layer has to be
        // laid down, even the parts nobody drew on.
        return false;
    case BlendMode::srcOver:
    case BlendMode::srcATop:
    case BlendMode::dstOut:
    case BlendMode::dstOver:
    case BlendMode::plus:
    case BlendMode::screen:
    case BlendMode::multiply:
    case BlendMode::overlay:
    case BlendMode::darken:
    case BlendMode::lighten:
        return true;
    }
    // An unlisted value gets the cautious answer, which lays down the full layer.
    return false;
}

// Device pixels beyond a shape's bounds that anti-aliasing and hairlines may touch.
constexpr int inkSlack = 2;

// How far a stroke's ink lies beyond the path it follows, in canvas units: half its width
// where it ends round or flat and turns round or bevelled, to a square end's corner, and
// as far as a miter may run out at its limit.
double strokeReach(const Paint& paint)
{
    if (paint.style != PaintStyle::stroke)
        return 0.0;
    const double width = std::max(0.0, finiteOr(paint.strokeWidth, 0.0));
    // The factor is at least 1, so a full width is allowed for even with a tiny limit; that also
    // covers square ends. A width of 4 with a limit of 2 reaches 8.
    if (paint.join == StrokeJoin::miter)
        return width * std::max(1.0, paint.miterLimit);
    // The corner of a square end lies about 0.71 widths from the path's end, so a full width
    // encloses it: for width 4 the corner is at 2.83 and the reach is 4.
    return paint.cap == StrokeCap::square ? width : 0.5 * width;
}

}

Canvas::Canvas(QPainter& painter)
{
    begin(painter);
}

// Closing open layers and clips still draws on the root painter, so that painter must be alive and
// active when the canvas goes.
Canvas::~Canvas()
{
    end();
}

void Canvas::begin(QPainter& painter)
{
    // A canvas can be begun again without an explicit end(); the earlier session is closed on its
    // own painter first.
    end();
    m_root = &painter;
    // Paired with the restore() in end(), which hands the painter back with the state it came
    // with.
    painter.save();
    QPaintDevice* const device = painter.device();
    // Stays null for devices other than a QImage. With an image, clips can copy their backdrop and
    // meshes can be written straight into the pixels.
    m_rootImage = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    // Layers and clips work in device pixels; on a high-density device the painter's units
    // are larger, by this ratio.
    m_rootScale = device ? std::max(1.0, finiteOr(device->devicePixelRatioF(), 1.0)) : 1.0;
    // An image's rect() is already in device pixels, whereas other devices report logical units: a
    // width of 101 at ratio 1.5 becomes 152 pixels.
    if (m_rootImage)
        m_rootRect = m_rootImage->rect();
    else if (device)
        m_rootRect = QRect(0, 0, static_cast<int>(std::ceil(device->width() * m_rootScale)),
            static_cast<int>(std::ceil(device->height() * m_rootScale)));
    else
        m_rootRect = QRect();
    m_clipBounds = m_rootRect;
    // Qt applies the left factor of a product first: through the painter's transform, then up to
    // device pixels. At ratio 2, a painter moved by 10 units starts at pixel 20.
    m_start = painter.worldTransform() * QTransform::fromScale(m_rootScale, m_rootScale);
    m_drawn = QRect();
    // A clip the painter already has is taken over as its bounding rectangle. It is given in the
    // painter's units, so it goes through the same mapping.
    if (painter.hasClipping())
        m_clipBounds &= deviceRectOf(painter.worldTransform() * QTransform::fromScale(m_rootScale, m_rootScale),
            painter.clipBoundingRect());
    m_saveLevels = 0;
    m_surfaceDepth = 0;
    m_frames.clear();
}

// Follows saves and transforms without a painter. The root stays null here, which makes the
// drawing and clipping calls return at once.
void Canvas::beginTransformsOnly(const QTransform& start)
{
    end();
    m_transformsOnly = true;
    m_world = start;
    m_start = start;
    m_clipBounds = QRect();
    m_drawn = QRect();
    m_saveLevels = 0;
}

void Canvas::end()
{
    if (m_transformsOnly) {
        m_transformsOnly = false;
        m_savedWorlds.clear();
        m_saveLevels = 0;
        return;
    }
    if (!m_root)
        return;
    // Runs before the root is restored and cleared, because popping a layer or clip draws on the
    // surface beneath, in the end on the root itself.
    while (!m_frames.empty())
        popFrame();
    m_root->restore();
    m_root = nullptr;
    m_rootImage = nullptr;
}

QPainter& Canvas::current() const
{
    // Depth counts the open surfaces, so the top one is at depth - 1. At depth 0 the root is
    // dereferenced, so callers check m_root first.
    return m_surfaceDepth == 0 ? *m_root : m_surfaces[m_surfaceDepth - 1]->painter;
}

// Null while drawing directly on a device that is not an image. A surface's image may be larger
// than its frame, as kept images do not shrink.
QImage* Canvas::currentImage() const
{
    return m_surfaceDepth == 0 ? m_rootImage : &m_surfaces[m_surfaceDepth - 1]->image;
}

// The device position of the current target's pixel (0, 0). Save frames and frames with an empty
// rectangle opened no surface, so they are skipped; on the root it is (0, 0).
QPoint Canvas::currentOrigin() const
{
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        if (it->kind != FrameKind::save && !it->deviceRect.isEmpty())
            return it->deviceRect.topLeft();
    return {};
}

// False while a layer or soft clip is open, since direct pixel access would then go past the
// surface being drawn on.
bool Canvas::drawsOnPicture() const
{
    // A picture shared with another image would be copied on the first write, away from
    // the painter's pixels.
    return m_root && m_rootImage && m_surfaceDepth == 0 && m_rootImage->isDetached()
        && m_rootImage->depth() == 32;
}

void Canvas::readPixels(const QRect& pixels, QImage& to, QPoint toAt) const
{
    // Reading is limited by the picture, not by the clip. When nothing can be read, the
    // destination is left as it was.
    const QRect within = pixels & m_rootRect;
    if (!drawsOnPicture() || within.isEmpty())
        return;
    copyPixels(*m_rootImage, QPoint(0, 0), to, toAt, within);
}

void Canvas::writePixels(const QRect& pixels, const QImage& from, QPoint fromAt)
{
    // The copy bypasses the painter, so the clip bounds are applied by hand here and the change is
    // reported below.
    const QRect within = pixels & m_clipBounds;
    if (!drawsOnPicture() || within.isEmpty())
        return;
    copyPixels(from, fromAt, *m_rootImage, QPoint(0, 0), within);
    noteDrawn(within);
}

// Canvas units to root device pixels, whichever surface is current. A surface's painter is shifted
// by minus its origin, which is added back here: surface pixel (5, 5) in a layer at (30, 20) is
// device pixel (35, 25).
QTransform Canvas::transform() const
{
    if (m_transformsOnly)
        return m_world;
    if (m_surfaceDepth == 0)
        return m_root->worldTransform() * QTransform::fromScale(m_rootScale, m_rootScale);
    const QPoint origin = currentOrigin();
    return current().worldTransform() * QTransform::fromTranslate(origin.x(), origin.y());
}

QTransform Canvas::pixelSpace() const
{
    // The world transform under which one unit is one pixel of the current target. On the root it
    // cancels the device pixel ratio, 0.5 against a ratio of 2; surfaces have no such ratio.
    return m_surfaceDepth == 0 ? QTransform::fromScale(1.0 / m_rootScale, 1.0 / m_rootScale) : QTransform();
}

void Canvas::save()
{
    if (m_transformsOnly) {
        m_savedWorlds.push_back(m_world);
        ++m_saveLevels;
        return;
    }
    if (!m_root)
        return;
    // The bounds are kept beside the painter's own state because clipRect may narrow both, and
    // they must come back together.
    m_frames.push_back(Frame { .kind = FrameKind::save, .previousClip = m_clipBounds });
    current().save();
    ++m_saveLevels;
}

// Opacity, blend mode and blur are stored in the frame and take effect when the layer is closed.
// The sigma comes in canvas units and is turned into pixels.
void Canvas::saveLayer(std::optional<QRectF> bounds, double opacity, BlendMode blend, double blurSigma)
{
    if (m_transformsOnly) {
        // There is nothing to composite without a painter, but the level must count so that the
        // matching restore() finds it.
        save();
        return;
    }
    if (!m_root)
        return;
    const QTransform t = transform();
    const double sigma = std::max(0.0, finiteOr(blurSigma, 0.0)) * lengthScale(t);
    QRect rect = bounds ? deviceRectOf(t, *bounds) : m_clipBounds;
    // Room for the blur to spread. Without bounds the layer already fills the clip, and widening
    // it would be cut off again below.
    if (bounds && sigma > 0) {
        const int reach = Blur::reachPx(sigma);
        rect.adjust(-reach, -reach, reach, reach);
    }
    Frame frame { .kind = FrameKind::layer, .previousClip = m_clipBounds };
    frame.opacity = clampTo(finiteOr(opacity, 1.0), 0.0, 1.0);
    frame.blend = blend;
    frame.blurSigma = sigma;
    openSurface(rect & m_clipBounds, frame);
    // Counted even when the layer came out empty, because its frame is on the stack either way.
    ++m_saveLevels;
}

// Makes an offscreen surface the current target and pushes its frame. The frame is moved from, so
// callers must not read it afterwards. Raising the save level is left to them, since clips do not
// count as levels.
void Canvas::openSurface(QRect rect, Frame& frame)
{
    frame.deviceRect = rect;
    if (rect.isEmpty()) {
        // Nothing can show; the frame only keeps the save level and an empty clip.
        m_clipBounds = QRect();
        m_frames.push_back(std::move(frame));
        return;
    }
    // The transform, backdrop and origin must be read before the depth changes and the frame is
    // pushed; afterwards they would describe the new surface.
    const QTransform t = transform();
    QImage* const backdrop = currentImage();
    const QPoint backdropOrigin = currentOrigin();
    // Surfaces are kept per depth and reused by later layers and clips. Holding them by pointer
    // keeps the lower ones, whose painters are active, in place when the vector grows.
    if (m_surfaces.size() <= static_cast<std::size_t>(m_surfaceDepth))
        m_surfaces.push_back(std::make_unique<Surface>());
    Surface& surface = *m_surfaces[m_surfaceDepth];
    ensureImage(surface.image, rect.size());
    const QRect area(QPoint(0, 0), rect.size());
    // The same rectangle in the backdrop's own pixels, whose corner lies at the backdrop's origin.
    const QRect source = rect.translated(-backdropOrigin);
    // A clip starts from what lies beneath, in the formats whose pixels read directly
    // (opaque RGB32 stores its alpha as 0xFF); any other starts transparent.
    const QImage::Format format = backdrop ? backdrop->format() : QImage::Format_Invalid;
    const bool copyBackdrop = frame.kind == FrameKind::clip
        && (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
    if (copyBackdrop) {
        for (int y = 0; y < rect.height(); ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(surface.image.scanLine(y));
            const auto* in = reinterpret_cast<const std::uint32_t*>(backdrop->constScanLine(source.top() + y)) + source.left();
            // The surface is premultiplied, so straight alpha has to be converted pixel by pixel;
            // the other two formats copy as they are.
            if (format == QImage::Format_ARGB32)
                std::transform(in, in + rect.width(), out, [](std::uint32_t c) { return qPremultiply(c); });
            else
                std::memcpy(out, in, static_cast<std::size_t>(rect.width()) * 4);
        }
    } else {
        // A reused image still holds the pixels of its previous use.
        clearRect(surface.image, area);
    }
    frame.copiedBackdrop = copyBackdrop;

    QPainter& p = surface.painter;
    p.begin(&surface.image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The kept image may be larger than this surface; the clip holds drawing to the part that was
    // just prepared.
    p.setClipRect(area);
    // Shifts the drawing so that the rectangle's corner in device pixels lands on the surface's
    // pixel (0, 0).
    p.setWorldTransform(t * QTransform::fromTranslate(-rect.x(), -rect.y()));
    ++m_surfaceDepth;
    m_clipBounds = rect;
    m_frames.push_back(std::move(frame));
}

void Canvas::restore()
{
    if (m_transformsOnly) {
        if (!m_savedWorlds.empty()) {
            m_world = m_savedWorlds.back();
            m_savedWorlds.pop_back();
            --m_saveLevels;
        }
        return;
    }
    // Soft clips are not save levels, so those set since the last save or layer are closed first,
    // innermost first. With no level left, this just closes the clips.
    while (!m_frames.empty() && m_frames.back().kind == FrameKind::clip)
        popFrame();
    if (!m_frames.empty())
        popFrame();
}

// Closes levels from the innermost outwards, so each layer is laid down in its turn. A count below
// 1 is taken as 1.
void Canvas::restoreToCount(int count)
{
    while (saveCount() > std::max(count, 1))
        restore();
}

void Canvas::popFrame()
{
    // The reference points into the stack, so the frame must stay there until its surface is
    // closed and its clip bounds are read back.
    const Frame& frame = m_frames.back();
    QRect changed;
    switch (frame.kind) {
    case FrameKind::save:
        current().restore();
        --m_saveLevels;
        break;
    case FrameKind::layer:
        if (!frame.deviceRect.isEmpty())
            changed = closeLayer(frame);
        --m_saveLevels;
        break;
    // Clip frames never raised the save level, so closing one leaves it alone.
    case FrameKind::clip:
        if (!frame.deviceRect.isEmpty())
            changed = closeClip(frame);
        break;
    }
    m_clipBounds = frame.previousClip;
    m_frames.pop_back();
    // Comes after the pop so that the change is cut by the enclosing clip and credited to the
    // enclosing surface.
    noteDrawn(changed);
}

// Closing a surface lays down or masks just the area recorded here, so a report that is too small
// loses pixels, while one that is too large merely costs time.
void Canvas::noteDrawn(const QRect& deviceRect)
{
    const QRect touched = deviceRect & m_clipBounds;
    if (touched.isEmpty())
        return;
    m_drawn |= touched;
    // Just the innermost surface is told. The ones beneath it hear of the change when it closes,
    // through popFrame.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if (it->kind != FrameKind::save && !it->deviceRect.isEmpty()) {
            it->drawn |= touched & it->deviceRect;
            return;
        }
    }
}

QRect Canvas::closeLayer(const Frame& frame)
{
    Surface& surface = *m_surfaces[m_surfaceDepth - 1];
    // The painter has to let go of the image before its pixels are blurred and drawn elsewhere.
    surface.painter.end();
    const QRect whole(QPoint(0, 0), frame.deviceRect.size());
    // A layer's pixels stay transparent where nothing was drawn (a blur spreads what was);
    // those need no laying down unless the blend mode clears beneath them.
    QRect area = whole;
    if (keepsUnderTransparent(frame.blend)) {
        area = frame.drawn.translated(-frame.deviceRect.topLeft());
        if (frame.blurSigma > 0) {
            const int reach = Blur::reachPx(frame.blurSigma);
            area.adjust(-reach, -reach, reach, reach);
        }
        area &= whole;
    }
    // From here on current() is the parent's painter, while the surface reference stays valid.
    --m_surfaceDepth;
    if (area.isEmpty())
        return {};
    // The area was already widened by the blur's reach, so what spreads beyond the drawn part is
    // laid down too.
    if (frame.blurSigma > 0)
        m_blur.apply(surface.image, area, frame.blurSigma);
    if (frame.opacity <= 0.0 && frame.blend == BlendMode::srcOver)
        return {};
    double opacity = frame.opacity;
    if (m_opaqueOn && frame.blend == BlendMode::srcOver) {
        // fadeSheet is handed the opacity, so it is set to 1 afterwards and the parent's painter
        // does not apply it a second time.
        fadeSheet(surface.image, area, *m_opaqueOn + frame.deviceRect.topLeft(), opacity);
        opacity = 1.0;
    }
    // The frame is still on the stack, so the parent's origin is found past it.
    const QPoint origin = [&] {
        for (auto it = m_frames.rbegin() + 1; it != m_frames.rend(); ++it)
            if (it->kind != FrameKind::save && !it->deviceRect.isEmpty())
                return it->deviceRect.topLeft();
        return QPoint();
    }();
    QPainter& parent = current();
    parent.save();
    // Works in whole pixels of the parent, whatever its transform; the save and restore around
    // this protect its state.
    parent.setWorldTransform(pixelSpace());
    parent.setOpacity(opacity);
    parent.setCompositionMode(compositionOf(frame.blend));
    // From device pixels to the parent's: a layer at (50, 40) with an area starting at (3, 2), on
    // a parent whose origin is (10, 10), lands at (43, 32).
    parent.drawImage(frame.deviceRect.topLeft() + area.topLeft() - origin, surface.image, area);
    parent.restore();
    return area.translated(frame.deviceRect.topLeft());
}

QRect Canvas::closeClip(const Frame& frame)
{
    Surface& surface = *m_surfaces[m_surfaceDepth - 1];
    const bool keepInside = frame.clipOp == ClipOp::intersect;
    // The surface started as the backdrop (or transparent): it differs only where something
    // was drawn, and only there does the clip's mask matter.
    const QRect area = frame.drawn.translated(-frame.deviceRect.topLeft()) & QRect(QPoint(0, 0), frame.deviceRect.size());
    // An untouched surface equals its backdrop or is transparent, so laying it down would change
    // nothing.
    if (area.isEmpty()) {
        surface.painter.end();
        --m_surfaceDepth;
        return {};
    }

    // The clip's coverage, anti-aliased, as the alpha of a mask. (An ARGB32 mask, not Alpha8:
    // Qt fills Alpha8 through its generic path, which hands big fills to a thread pool whose
    // wake-ups cost more than the fill.)
    ensureImage(m_mask, frame.deviceRect.size());
    clearRect(m_mask, area);
    // If painting cannot start, the mask stays clear and reads as no coverage.
    if (m_maskPainter.begin(&m_mask)) {
        m_maskPainter.setRenderHint(QPainter::Antialiasing);
        m_maskPainter.setClipRect(area);
        // Uses the transform from when the clip was set, so later moves of the canvas do not move
        // the clip.
        m_maskPainter.setTransform(frame.clipTransform * QTransform::fromTranslate(-frame.deviceRect.x(), -frame.deviceRect.y()));
        m_maskPainter.setPen(Qt::NoPen);
        m_maskPainter.setBrush(m_maskBrush);
        m_maskPainter.drawPath(frame.clipShape);
        m_maskPainter.end();
    }

    QPainter& p = surface.painter;
    // Lowered before currentImage() and current() are called below, which then give the parent.
    --m_surfaceDepth;
    const QPoint origin = [&] {
        for (auto it = m_frames.rbegin() + 1; it != m_frames.rend(); ++it)
            if (it->kind != FrameKind::save && !it->deviceRect.isEmpty())
                return it->deviceRect.topLeft();
        return QPoint();
    }();
    const QPoint at = frame.deviceRect.topLeft() - origin;
    const QRect changed = area.translated(frame.deviceRect.topLeft());
    QImage* const parentImage = currentImage();
    // Merging by hand needs a surface that began as the backdrop and a parent in the same
    // premultiplied format. A copied RGB32 or ARGB32 backdrop takes the slower way below.
    if (frame.copiedBackdrop && parentImage->format() == QImage::Format_ARGB32_Premultiplied) {
        p.end();
        mergeThroughMask(*parentImage, at, surface.image, m_mask, area, frame.clipOp);
        return changed;
    }

    // Elsewhere the same through composition modes: what was drawn keeps the covered part
    // (or, cutting away, the uncovered part)...
    p.resetTransform();
    // Replaces a clip left by clipRect on this surface, which would otherwise keep the mask from
    // reaching all of the area.
    p.setClipRect(area, Qt::ReplaceClip);
    p.setOpacity(1.0);
    p.setCompositionMode(keepInside ? QPainter::CompositionMode_DestinationIn : QPainter::CompositionMode_DestinationOut);
    p.drawImage(area.topLeft(), m_mask, area);
    p.end();

    QPainter& parent = current();
    parent.save();
    parent.setWorldTransform(pixelSpace());
    parent.setOpacity(1.0);
    if (frame.copiedBackdrop) {
        // ...and the backdrop the rest.
        parent.setCompositionMode(keepInside ? QPainter::CompositionMode_DestinationOut : QPainter::CompositionMode_DestinationIn);
        parent.drawImage(at + area.topLeft(), m_mask, area);
        // The two parts carry complementary weights, so adding them gives the blend: at a coverage
        // of 0.25, a quarter of what was drawn and three quarters of the backdrop.
        parent.setCompositionMode(QPainter::CompositionMode_Plus);
    } else {
        // This surface began transparent and holds just what was drawn, so the parent's pixels
        // show through wherever it is not opaque.
        parent.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    parent.drawImage(at + area.topLeft(), surface.image, area);
    parent.restore();
    return changed;
}

// Without a painter each step is the one QPainter takes on its world transform, so both
// arrive at the same transform to the last bit.
void Canvas::translate(double dx, double dy)
{
    if (m_transformsOnly)
        m_world.translate(finiteOr(dx, 0.0), finiteOr(dy, 0.0));
    else if (m_root)
        current().translate(finiteOr(dx, 0.0), finiteOr(dy, 0.0));
}

// The fallback factor is 1, since 0 would collapse everything drawn afterwards.
void Canvas::scale(double sx, double sy)
{
    if (m_transformsOnly)
        m_world.scale(finiteOr(sx, 1.0), finiteOr(sy, 1.0));
    else if (m_root)
        current().scale(finiteOr(sx, 1.0), finiteOr(sy, 1.0));
}

void Canvas::rotate(double radians)
{
    // QPainter turns clockwise on a y-down device for positive degrees, as the rig wants.
    if (m_transformsOnly)
        m_world.rotate(finiteOr(radians, 0.0) * degPerRad);
    else if (m_root)
        current().rotate(finiteOr(radians, 0.0) * degPerRad);
}

void Canvas::concat(const QTransform& transform)
{
    // The new transform acts first, in the current units: under a scale of 2, a move by 10 shifts
    // by 20 pixels. The flag passed to QPainter below asks for the same order.
    if (m_transformsOnly)
        m_world = transform * m_world;
    else if (m_root)
        current().setWorldTransform(transform, true);
}

// Redirects drawing to a surface; the shape itself is applied when the clip closes. That happens
// at the restore() of the enclosing level, or at the latest in end().
void Canvas::clipPath(const QPainterPath& path, ClipOp op)
{
    if (!m_root || m_clipBounds.isEmpty())
        return;
    const QTransform t = transform();
    Frame frame { .kind = FrameKind::clip, .previousClip = m_clipBounds };
    frame.clipShape = path;
    frame.clipTransform = t;
    frame.clipOp = op;
    // An intersecting clip needs a surface no larger than the box of the path's control points,
    // which encloses its curves. A difference clip leaves everything outside the path drawable, so
    // it needs the full bounds.
    QRect rect = m_clipBounds;
    if (op == ClipOp::intersect)
        rect &= deviceRectOf(t, path.controlPointRect());
    openSurface(rect, frame);
}

void Canvas::clipRect(const QRectF& rect, ClipOp op)
{
    if (!m_root || m_clipBounds.isEmpty())
        return;
    const QTransform t = transform();
    const QRectF mapped = t.mapRect(rect);
    // Up to plain scaling a rectangle stays an upright rectangle. Rotation or shear would need
    // slanted edges, even if the corners' box were whole.
    const bool aligned = t.type() <= QTransform::TxScale && isWhole(mapped.left()) && isWhole(mapped.top())
        && isWhole(mapped.right()) && isWhole(mapped.bottom());
    if (op == ClipOp::intersect && aligned) {
        // Edges on pixel boundaries need no anti-aliasing: the painter's own clip does.
        const QRect device = deviceRectOf(t, rect) & m_clipBounds;
        QPainter& p = current();
        const QTransform world = p.worldTransform();
        // The clip is set in pixel units and then the drawing transform is put back; the painter
        // keeps the clip where it was set.
        p.setWorldTransform(pixelSpace());
        p.setClipRect(device.translated(-currentOrigin()), Qt::IntersectClip);
        p.setWorldTransform(world);
        // No frame is pushed here. The enclosing save undoes both this and the painter's clip, and
        // a surface's clip ends with the surface.
        m_clipBounds = device;
        return;
    }
    // A kept path: once the clip that shared it is restored, refilling it allocates nothing.
    m_rectPath.clear();
    m_rectPath.addRect(rect);
    clipPath(m_rectPath, op);
}

void Canvas::applyPaint(QPainter& p, const Paint& paint)
{
    // With a shader the paint's alpha acts through the painter's opacity: 128 gives about 0.5.
    p.setOpacity(paint.shader ? alphaOf(paint.color) / 255.0 : 1.0);
    switch (paint.style) {
    case PaintStyle::fill:
        p.setPen(Qt::NoPen);
        p.setBrush(m_kit.brush(paint));
        break;
    case PaintStyle::stroke:
        p.setPen(m_kit.pen(paint));
        p.setBrush(Qt::NoBrush);
        break;
    }
    p.setRenderHint(QPainter::Antialiasing, paint.antiAlias);
    p.setRenderHint(QPainter::SmoothPixmapTransform, paint.filter == FilterQuality::medium);
    p.setCompositionMode(compositionOf(paint.blend));
}

// The shared route for shapes: draws directly, or through a layer when the paint is blurred. The
// bounds describe the outline in canvas units without the stroke's width, which is added here.
template<typename Draw>
void Canvas::drawShape(const QRectF& localBounds, const Paint& paint, Draw draw)
{
    if (!m_root || m_clipBounds.isEmpty())
        return;
    // Invisible ink changes nothing under source-over, but other modes can still alter the pixels
    // beneath.
    if (alphaOf(paint.color) == 0 && paint.blend == BlendMode::srcOver)
        return;
    const double sigma = std::max(0.0, finiteOr(paint.blurSigma, 0.0));
    if (sigma > 0) {
        // Draw sharp into a layer around the shape, blur it, lay it down with the paint's mode.
        const double margin = strokeReach(paint);
        const QTransform t = transform();
        const double deviceSigma = sigma * lengthScale(t);
        const int reach = Blur::reachPx(deviceSigma);
        const QRect rect = deviceRectOf(t, localBounds.adjusted(-margin, -margin, margin, margin))
                               .adjusted(-reach, -reach, reach, reach)
            & m_clipBounds;
        Frame frame { .kind = FrameKind::layer, .previousClip = m_clipBounds };
        // The blend mode and blur belong to the layer. The copy of the paint drawn into it has
        // both taken out, so neither acts twice.
        frame.blend = paint.blend;
        frame.blurSigma = deviceSigma;
        openSurface(rect, frame);
        ++m_saveLevels;
        if (!rect.isEmpty()) {
            Paint sharp = paint;
            sharp.blurSigma = 0;
            sharp.blend = BlendMode::srcOver;
            QPainter& p = current();
            applyPaint(p, sharp);
            draw(p);
            // The rectangle already includes the stroke and the blur's reach, so it stands for all
            // the ink.
            noteDrawn(rect);
        }
        // Needed even when nothing was drawn, as the frame and save level were added regardless.
        // Closing the layer does the blur and the blend.
        restore();
        return;
    }
    QPainter& p = current();
    applyPaint(p, paint);
    draw(p);
    // drawText and drawColor do not set an opacity of their own, so the value of a shader paint
    // must not linger.
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double reach = strokeReach(paint);
    noteDrawn(deviceRectOf(transform(), localBounds.adjusted(-reach, -reach, reach, reach))
                  .adjusted(-inkSlack, -inkSlack, inkSlack, inkSlack));
}

void Canvas::drawPath(const QPainterPath& path, const Paint& paint)
{
    drawShape(path.controlPointRect(), paint, [&](QPainter& p) { p.drawPath(path); });
}

void Canvas::drawRect(const QRectF& rect, const Paint& paint)
{
    drawShape(rect, paint, [&](QPainter& p) { p.drawRect(rect); });
}

void Canvas::drawRoundedRect(const QRectF& rect, double radiusX, double radiusY, const Paint& paint)
{
    // Radii are in canvas units, and negative ones give square corners.
    drawShape(rect, paint, [&](QPainter& p) { p.drawRoundedRect(rect, std::max(0.0, radiusX), std::max(0.0, radiusY)); });
}

void Canvas::drawOval(const QRectF& rect, const Paint& paint)
{
    drawShape(rect, paint, [&](QPainter& p) { p.drawEllipse(rect); });
}

void Canvas::drawCircle(QPointF centre, double radius, const Paint& paint)
{
    // Written this way round so that NaN is turned away as well.
    if (!(radius > 0))
        return;
    drawOval(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), paint);
}

void Canvas::drawLine(QPointF from, QPointF to, const Paint& paint)
{
    Paint stroke = paint;
    stroke.style = PaintStyle::stroke;
    // One segment has no join, so none may run out past its width.
    stroke.join = StrokeJoin::round;
    // A line running left or up gives a rectangle of negative size, which normalized() turns the
    // right way round for the bounds.
    drawShape(QRectF(from, to).normalized(), stroke, [&](QPainter& p) { p.drawLine(from, to); });
}

void Canvas::drawArc(const QRectF& rect, double startRad, double sweepRad, bool useCentre, const Paint& paint)
{
    // QPainter counts sixteenths of a degree counter-clockwise; the rig counts clockwise.
    const int start = static_cast<int>(std::lround(clampTo(-finiteOr(startRad, 0.0) * degPerRad * 16.0, -1e8, 1e8)));
    // A clockwise quarter turn gives -90 x 16 = -1440. The limits keep the rounded value within an
    // int.
    const int span = static_cast<int>(std::lround(clampTo(-finiteOr(sweepRad, 0.0) * degPerRad * 16.0, -1e8, 1e8)));
    // The bounds are those of the full oval, whatever the sweep, so the recorded area can exceed
    // the ink.
    drawShape(rect, paint, [&](QPainter& p) {
        if (useCentre)
            p.drawPie(rect, start, span);
        else
            p.drawArc(rect, start, span);
    });
}

void Canvas::drawColor(Argb color, BlendMode blend)
{
    if (!m_root || m_clipBounds.isEmpty())
        return;
    QPainter& p = current();
    p.save();
    p.setWorldTransform(pixelSpace());
    p.setCompositionMode(compositionOf(blend));
    // Covers the whole clip in pixels of the current target, unaffected by the canvas transform.
    p.fillRect(m_clipBounds.translated(-currentOrigin()), toQColor(color));
    p.restore();
    noteDrawn(m_clipBounds);
}

void Canvas::drawImage(const QImage& image, QPointF topLeft, const Paint& paint)
{
    // One image pixel becomes one canvas unit, so the current transform still scales the picture.
    drawImageRect(image, QRectF(image.rect()), QRectF(topLeft, QSizeF(image.size())), paint);
}

void Canvas::drawImageRect(const QImage& image, const QRectF& source, const QRectF& target, const Paint& paint)
{
    if (!m_root || m_clipBounds.isEmpty() || image.isNull())
        return;
    QPainter& p = current();
    // Of the paint's colour just the alpha counts, as the opacity of the picture.
    p.setOpacity(alphaOf(paint.color) / 255.0);
    p.setCompositionMode(compositionOf(paint.blend));
    p.setRenderHint(QPainter::SmoothPixmapTransform, paint.filter == FilterQuality::medium);
    p.drawImage(target, image, source);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    noteDrawn(deviceRectOf(transform(), target).adjusted(-inkSlack, -inkSlack, inkSlack, inkSlack));
}

void Canvas::drawText(const QString& text, QPointF origin, const QFont& font, const Paint& paint)
{
    if (!m_root || m_clipBounds.isEmpty() || alphaOf(paint.color) == 0)
        return;
    QPainter& p = current();
    p.setFont(font);
    // The pen gives the glyphs their colour, including its alpha.
    p.setPen(m_kit.pen(Paint::stroke(paint.color, 0)));
    p.setCompositionMode(compositionOf(paint.blend));
    p.drawText(origin, text);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Where a text's glyphs reach is the font's business: all of the clip may have changed.
    noteDrawn(m_clipBounds);
}

// Returns either the argument or the kept copy, so the reference lasts no longer than the argument
// and the next conversion.
const QImage& Canvas::premultiplied(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    // The cache key changes when an image's pixels do, so a repeated texture is converted once.
    // There is a single slot: two textures taking turns are converted each time.
    if (m_textureCopyKey != image.cacheKey() || m_textureCopy.isNull()) {
        m_textureCopy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_textureCopyKey = image.cacheKey();
    }
    return m_textureCopy;
}

void Canvas::drawMesh(const Mesh& mesh, const QImage& texture, const Paint& paint)
{
    if (!m_root || m_clipBounds.isEmpty() || mesh.indices.empty() || texture.isNull() || alphaOf(paint.color) == 0)
        return;
    const QImage& tex = premultiplied(texture);
    MeshRasterParams params;
    params.alpha = alphaOf(paint.color);
    params.sampling = paint.filter == FilterQuality::medium ? Sampling::bilinear : Sampling::nearest;

    QImage* target = currentImage();
    // The rasteriser writes pixels without the painter, so this way is open just for premultiplied
    // images and plain source-over.
    const bool direct = target && target->format() == QImage::Format_ARGB32_Premultiplied && paint.blend == BlendMode::srcOver;
    const QTransform t = transform();
    // Starting values turned inside out: with no positions, right stays below left and the
    // rectangle comes out empty.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const QPointF& point : mesh.positions) {
        const QPointF at = t.map(point);
        left = std::min(left, at.x());
        top = std::min(top, at.y());
        right = std::max(right, at.x());
        bottom = std::max(bottom, at.y());
    }
    // The corners are in device pixels already, hence the identity transform. One pixel is added
    // on each side before the clip cuts it.
    const QRect rect = right < left ? QRect()
                                    : deviceRectOf(QTransform(), QRectF(left - 1, top - 1, right - left + 2, bottom - top + 2)) & m_clipBounds;
    if (direct) {
        const QPoint origin = currentOrigin();
        // The painter's clip does not act on direct writes, so the bounds are passed along,
        // shifted to the target's own pixels.
        params.clip = m_clipBounds.translated(-origin);
        m_meshRaster.draw(*target, t * QTransform::fromTranslate(-origin.x(), -origin.y()), mesh, tex, params);
        noteDrawn(rect);
        return;
    }
    // Another blend mode, or a device we cannot write to: draw into a layer around the mesh.
    Frame frame { .kind = FrameKind::layer, .previousClip = m_clipBounds };
    frame.blend = paint.blend;
    openSurface(rect, frame);
    ++m_saveLevels;
    if (!rect.isEmpty()) {
        // The surface's image may be larger than the layer, so drawing is limited to its part.
        params.clip = QRect(QPoint(0, 0), rect.size());
        m_meshRaster.draw(*currentImage(), t * QTransform::fromTranslate(-rect.x(), -rect.y()), mesh, tex, params);
        noteDrawn(rect);
    }
    // Lays the finished mesh down with the paint's blend mode and balances the level added above,
    // also when the rectangle was empty.
    restore();
}

}
