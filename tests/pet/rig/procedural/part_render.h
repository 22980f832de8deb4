#pragma once

#include "pet/core/pose.h"
#include "pet/rig/part.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"

#include <QImage>
#include <QPainter>

#include <optional>

// One part painted alone on a transparent 240 x 240 image, from a hand-made frame: a face of
// unit 20 and eye spacing 25 centred at (120, 120).
namespace pemmo::parttest {

inline constexpr int side = 240;

inline FaceFrame plainFrame(EyeSurface surface = EyeSurface::widget, QSizeF view = QSizeF(side, side))
{
    FaceFrame frame;
    frame.size = view;
    frame.surface = surface;
    frame.centre = { 120, 120 };
    frame.unit = 20;
    frame.eyeSpacing = 25;
    frame.eyeRadius = 20;
    frame.bodyRadius = 1.32 * (25 + 20);
    frame.mouthEnabled = true;
    return frame;
}

struct PartScene {
    EyeConfig config;
    EyeStyleSpec spec;
    Pose pose;
    Pose basePose;

    QImage paint(const PartRenderer& part, const FaceFrame& frame = plainFrame())
    {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            const PartContext context { .canvas = canvas, .frame = frame, .config = config, .spec = spec,
                .pose = pose, .basePose = basePose, .scene = {}, .gazeLeft = {}, .gazeRight = {} };
            part.paint(context);
        }
        painter.end();
        return image;
    }
};

// The smallest rectangle around every pixel with some alpha; none for an empty image.
inline std::optional<QRect> inkedBounds(const QImage& image)
{
    return pemmo::inkedBounds(image);
}

// The straight (not premultiplied) colour at a point.
inline Argb colourAt(const QImage& image, double x, double y)
{
    return static_cast<Argb>(image.pixelColor(static_cast<int>(x), static_cast<int>(y)).rgba());
}

inline bool near(Argb a, Argb b, int tolerance = 3)
{
    return std::abs(alphaOf(a) - alphaOf(b)) <= tolerance && std::abs(redOf(a) - redOf(b)) <= tolerance
        && std::abs(greenOf(a) - greenOf(b)) <= tolerance && std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

}
