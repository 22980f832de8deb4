#pragma once

#include "toolkit/argb.h"
#include "toolkit/canvas.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

// A desk-window image for the trace painters: a plain backdrop the painters draw over,
// and a count of the pixels they changed. Setting PEMMO_TRACE_SHOTS to a folder keeps
// each picture there as PNG for a look.
namespace pemmo::tracetest {

inline constexpr Argb backdrop = 0xFF3A4250;

template<typename Draw>
QImage render(int w, int h, Draw draw, const char* name = nullptr)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        draw(canvas);
    }
    painter.end();
    const QString shots = qEnvironmentVariable("PEMMO_TRACE_SHOTS");
    if (name && !shots.isEmpty())
        image.save(QDir(shots).filePath(QString::fromUtf8(name) + ".png"));
    return image;
}

inline int changedPixels(const QImage& image)
{
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            changed += image.pixel(x, y) != backdrop;
    return changed;
}

}
