#include "pet/rig/rig.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <cmath>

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

void Rig::paint(Canvas& canvas, QSizeF size, const EyeSceneParams& params) const
{
    const EyeConfig& config = params.config;
    const EyeStyleSpec& spec = styleSpec(config.style);
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    if (params.paintBackground)
        drawBackground(canvas, size, params);
    if (params.surface == EyeSurface::wallpaper && !config.wallpaperCharacter)
        return;

    const EyeDrive& drive = params.drive;
    const PartContext context {
        .canvas = canvas,
        .frame = FaceFrame::of(size, params, config, spec, drive.pose),
        .config = config,
        .spec = spec,
        .pose = drive.pose,
        .basePose = drive.rest,
        .scene = Scene::of(drive),
        .gazeLeft = params.gazeLeft,
        .gazeRight = params.gazeRight,
        .paintBackground = params.paintBackground,
    };
    LayerWalk layers(canvas, context.frame, drive.pose);
    for (const Part& part : m_parts) {
        if (!part.renderer || (part.kind == PartKind::wish && !params.showWish))
            continue;
        layers.moveTo(part.renderer->layer());
        part.renderer->paint(context);
    }
    layers.moveTo(PartLayer::scene);
}

}
