#pragma once

#include <QPoint>
#include <QRegion>

class QImage;

namespace pemmo {

// The pixels of a premultiplied ARGB32 picture that are at least half opaque, laid with
// the picture's top-left at `at`: all that shows of it where a translucent window cannot
// be composited (fainter edges would show black).
[[nodiscard]] QRegion opaqueRegion(const QImage& picture, QPoint at = {});

}
