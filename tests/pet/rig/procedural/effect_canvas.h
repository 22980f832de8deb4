#pragma once

#include "pet/core/pose.h"
#include "pet/rig/part.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

// Paints one effect part on a transparent square with a chosen face frame and scene, as a
// rig would hand them over.
namespace pemmo::effecttest {

inline constexpr int side = 240;

struct Stage {
    EyeConfig config;
    EyeStyleSpec spec;
    Pose pose;
    Pose rest;
    FaceFrame frame { .size = QSizeF(side, side), .centre = QPointF(120, 130), .unit = 30.0 };
    Scene scene;
    // The canvas's save count after the part painted, against before.
    int saveDrift = 0;

    QImage paint(const PartRenderer& part)
    {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            const int before = canvas.saveCount();
            part.paint(contextOn(canvas));
            saveDrift = canvas.saveCount() - before;
        }
        painter.end();
        return image;
    }

    // Whether the part tells it draws anything.
    bool shows(const PartRenderer& part)
    {
        Canvas canvas;
        return part.shows(contextOn(canvas));
    }

    PartContext contextOn(Canvas& canvas) const
    {
        return {
            .canvas = canvas,
            .frame = frame,
            .config = config,
            .spec = spec,
            .pose = pose,
            .basePose = rest,
            .scene = scene,
            .gazeLeft = {},
            .gazeRight = {},
        };
    }
};

inline bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// The bounds of every pixel with some alpha; empty when none.
inline QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}
