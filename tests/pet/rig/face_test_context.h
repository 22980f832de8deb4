#pragma once

#include "pet/core/pose.h"
#include "pet/rig/part.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>

// One face laid out by hand on a 240 px image: head at (120, 120), unit 40, eyes 40
// either side of the middle with radius 30, on a dark background. A test sets the
// config, spec and poses, then paints renderers onto a fresh image.
namespace pemmo::facetest {

inline constexpr Argb backdrop = 0xFF1B212B;

struct Face {
    EyeConfig config;
    EyeStyleSpec spec;
    Pose pose;
    Pose basePose;
    FaceFrame frame {
        .size = QSizeF(240, 240),
        .centre = QPointF(120, 120),
        .unit = 40,
        .eyeSpacing = 40,
        .eyeRadius = 30,
        .bodyRadius = 1.32 * (40 + 40),
        .mouthEnabled = true,
    };
    double time = 0.0;
    bool paintBackground = true;

    Face()
    {
        config.backgroundColor = backdrop;
        config.faceColor = backdrop;
    }

    // Each renderer in order on the backdrop (or a transparent image).
    template<typename... Renderers>
    QImage paint(const Renderers&... renderers)
    {
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(paintBackground ? backdrop : 0u);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        {
            Canvas canvas(painter);
            Scene scene;
            scene.time = time;
            const PartContext context { .canvas = canvas,
                .frame = frame,
                .config = config,
                .spec = spec,
                .pose = pose,
                .basePose = basePose,
                .scene = scene,
                .paintBackground = paintBackground };
            (renderers.paint(context), ...);
            depthAfter = canvas.saveCount();
        }
        painter.end();
        return image;
    }

    int depthAfter = 0;
};

inline Argb at(const QImage& image, double x, double y)
{
    return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

// Pixels that differ from `colour` by more than a few steps in some channel.
inline int countUnlike(const QImage& image, Argb colour, QRect area = QRect(0, 0, 240, 240))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const Argb p = image.pixel(x, y);
            if (std::abs(redOf(p) - redOf(colour)) > 3 || std::abs(greenOf(p) - greenOf(colour)) > 3
                || std::abs(blueOf(p) - blueOf(colour)) > 3 || std::abs(alphaOf(p) - alphaOf(colour)) > 3)
                ++n;
        }
    }
    return n;
}

}
