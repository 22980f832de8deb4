#pragma once

#include "toolkit/blur.h"
#include "toolkit/mesh.h"
#include "toolkit/mesh_raster.h"
#include "toolkit/paint.h"
#include "toolkit/paint_kit.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QTransform>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QString;

// The drawing surface every painter of the pet gets. It wraps a QPainter and adds what the
// rig needs beyond it: layers composited with an opacity, a blend mode or a blur; clipping
// to a path with anti-aliased edges; textured triangle meshes; blurred shapes.
//
// Layers and anti-aliased clips are offscreen premultiplied ARGB32 images covering only
// the part of the device they can reach; the images are kept between frames, so a steady
// frame allocates none. An anti-aliased clip starts from a copy of what lies beneath, so
// blend modes inside it see the real backdrop; on restore the result is laid back through
// the clip's coverage. That copy needs a readable surface: over a device that is not a
// QImage, a clip starts transparent instead (correct for source-over drawing).
// On a high-density device (device pixel ratio above 1) the offscreen images have the
// device's own resolution, so layers and clips are as sharp as direct drawing.
namespace pemmo {

enum class ClipOp { intersect, difference };

class Canvas {
public:
    // Draws through `painter`, which must be active and stay so while the canvas lives.
    // Its transform and clip at this moment are the canvas's starting state; the canvas
    // leaves them as it found them when it goes.
    explicit Canvas(QPainter& painter);
    // A canvas kept by its owner from frame to frame, aimed at each frame's painter by begin.
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Re-aims a kept canvas (and its kept layer images) at a new painter for a new frame.
    void begin(QPainter& painter);
    // Re-aims a kept canvas at no painter: it follows saves, restores and transforms from
    // `start` (canvas units to device pixels) exactly as a painter would, and draws and
    // clips nothing. For learning where a paint would lay things down, without a painter's
    // cost of saving its whole state.
    void beginTransformsOnly(const QTransform& start = QTransform());
    // Closes every open save, layer and clip; called by the destructor.
    void end();

    // Where what is drawn is shown on a window whose pixels show wholly or not at all (see
    // opaque_pixels.h), the window pixel the device's pixel (0, 0) lies at; none (the default)
    // where part-clear pixels blend with what lies beneath. There a layer composited over
    // what lies beneath is a sheet shown as that window shows it (see fadeSheet): whole
    // where it is at least half opaque, and thinned out in the window's cells by its opacity.
    void setOpaqueOn(std::optional<QPoint> windowAt) { m_opaqueOn = windowAt; }
    // Whether part-clear pixels show blended with what lies beneath; painters draw a line
    // meant to show faintly whole where they do not.
    [[nodiscard]] bool blends() const { return !m_opaqueOn; }

    // Save levels: 1 at the start, +1 for each save or layer.
    [[nodiscard]] int saveCount() const { return m_saveLevels + 1; }
    void save();
    // Opens a layer that is composited on restore with `opacity` (0..1) and `blend`, and
    // blurred first when `blurSigma` > 0. `bounds` (canvas units) limits the layer; none
    // means everything the clip allows.
    void saveLayer(std::optional<QRectF> bounds, double opacity = 1.0, BlendMode blend = BlendMode::srcOver,
        double blurSigma = 0.0);
    // Undoes the last save or layer (and every clip made since); an extra restore is ignored.
    void restore();
    void restoreToCount(int count);

    void translate(double dx, double dy);
    void translate(QPointF by) { translate(by.x(), by.y()); }
    void scale(double sx, double sy);
    void scale(double s) { scale(s, s); }
    void rotate(double radians); // clockwise on screen
    void concat(const QTransform& transform);
    // Canvas units to device pixels.
    [[nodiscard]] QTransform transform() const;

    // Intersects the clip with a path (or cuts the path away) with anti-aliased edges,
    // until the enclosing save is restored.
    void clipPath(const QPainterPath& path, ClipOp op = ClipOp::intersect);
    void clipRect(const QRectF& rect, ClipOp op = ClipOp::intersect);
    // Device pixels that drawing may still reach.
    [[nodiscard]] QRect deviceClipBounds() const { return m_clipBounds; }
    // From the canvas units at `begin` to device pixels: the transform the canvas started from.
    [[nodiscard]] const QTransform& startTransform() const { return m_start; }
    // The device pixels drawn on since the last call (or `begin`), within the clip; drawing
    // whose reach is not known (text, a fill of the clip) counts as the whole clip.
    [[nodiscard]] QRect takeDrawn() { return std::exchange(m_drawn, QRect()); }
    // Whether drawing lands straight on the painter's own picture (no layer or clip surface
    // open), whose device pixels may then be copied out and put back as they are.
    [[nodiscard]] bool drawsOnPicture() const;
    // Copies device pixels `pixels` of the picture drawn on into `to`, whose top-left lies
    // at device pixel `toAt`; only while `drawsOnPicture`.
    void readPixels(const QRect& pixels, QImage& to, QPoint toAt) const;
    // Replaces device pixels `pixels` (within the clip) of the picture drawn on with those
    // of `from`, whose top-left lies at device pixel `fromAt`; only while `drawsOnPicture`.
    void writePixels(const QRect& pixels, const QImage& from, QPoint fromAt);

    void drawPath(const QPainterPath& path, const Paint& paint);
    void drawRect(const QRectF& rect, const Paint& paint);
    void drawRoundedRect(const QRectF& rect, double radiusX, double radiusY, const Paint& paint);
    void drawOval(const QRectF& rect, const Paint& paint);
    void drawCircle(QPointF centre, double radius, const Paint& paint);
    void drawLine(QPointF from, QPointF to, const Paint& paint);
    // An arc of the oval in `rect`; angles in radians, 0 pointing right, clockwise on screen.
    void drawArc(const QRectF& rect, double startRad, double sweepRad, bool useCentre, const Paint& paint);
    // Fills the whole clip with the colour.
    void drawColor(Argb color, BlendMode blend = BlendMode::srcOver);
    // The paint's colour alpha fades the image; its blend mode and filter apply.
    void drawImage(const QImage& image, QPointF topLeft, const Paint& paint = {});
    void drawImageRect(const QImage& image, const QRectF& source, const QRectF& target, const Paint& paint = {});
    // Text with its baseline starting at `origin`, in the paint's colour.
    void drawText(const QString& text, QPointF origin, const QFont& font, const Paint& paint);
    // Textured triangles: the texture is sampled clamp-to-edge at each vertex's texture
    // coordinate; the paint's alpha, blend mode and filter apply. Edges are not anti-aliased.
    void drawMesh(const Mesh& mesh, const QImage& texture, const Paint& paint = {});

private:
    enum class FrameKind { save, layer, clip };
    struct Frame {
        FrameKind kind = FrameKind::save;
        QRect previousClip;
        // layer and clip frames:
        QRect deviceRect;
        double opacity = 1.0;
        BlendMode blend = BlendMode::srcOver;
        double blurSigma = 0.0;
        bool copiedBackdrop = false;
        QPainterPath clipShape; // in canvas units at the time of the clip
        QTransform clipTransform;
        ClipOp clipOp = ClipOp::intersect;
        // Device pixels of the surface something was drawn on (a bound, maybe larger).
        QRect drawn;
    };
    struct Surface {
        QImage image;
        QPainter painter;
    };

    QPainter& current() const;
    // The world transform under which the current painter draws in device pixels.
    QTransform pixelSpace() const;
    QImage* currentImage() const;
    QPoint currentOrigin() const;
    // Pushes `frame` and, when `deviceRect` is not empty, opens an offscreen surface for it.
    void openSurface(QRect deviceRect, Frame& frame);
    // Lay a closing frame's surface down on its parent; the parent's device pixels that changed.
    QRect closeLayer(const Frame& frame);
    QRect closeClip(const Frame& frame);
    void popFrame();
    // Something was drawn within `deviceRect` on the current surface.
    void noteDrawn(const QRect& deviceRect);
    void applyPaint(QPainter& p, const Paint& paint);
    template<typename Draw>
    void drawShape(const QRectF& localBounds, const Paint& paint, Draw draw);
    const QImage& premultiplied(const QImage& image);

    QPainter* m_root = nullptr;
    QImage* m_rootImage = nullptr;
    QRect m_rootRect; // device pixels
    double m_rootScale = 1.0; // device pixels per painter unit at the root
    QRect m_clipBounds;
    QTransform m_start;
    QRect m_drawn;
    int m_saveLevels = 0;
    int m_surfaceDepth = 0; // open layer and clip surfaces
    std::vector<Frame> m_frames;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    QPainterPath m_rectPath;
    QImage m_mask;
    QPainter m_maskPainter;
    QBrush m_maskBrush { Qt::black };
    PaintKit m_kit;
    QImage m_textureCopy;
    qint64 m_textureCopyKey = 0;
    Blur m_blur;
    MeshRaster m_meshRaster;
    std::optional<QPoint> m_opaqueOn;
    // Without a painter: the transform, and the one each open save puts back.
    bool m_transformsOnly = false;
    QTransform m_world;
    std::vector<QTransform> m_savedWorlds;
};

// Pairs a save with its restore for the length of a scope.
class CanvasSave {
public:
    explicit CanvasSave(Canvas& canvas)
        : m_canvas(canvas)
        , m_count(canvas.saveCount())
    {
        canvas.save();
    }
    ~CanvasSave() { m_canvas.restoreToCount(m_count); }
    CanvasSave(const CanvasSave&) = delete;
    CanvasSave& operator=(const CanvasSave&) = delete;

private:
    Canvas& m_canvas;
    int m_count;
};

}
