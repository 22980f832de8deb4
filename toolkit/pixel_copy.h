#pragma once

#include <QPoint>
#include <QRect>

class QImage;

namespace pemmo {

// Copies `pixels` of `from`, whose top-left lies at `fromAt`, into `to`, whose top-left
// lies at `toAt` (all in the same coordinates). Both pictures are 32 bits a pixel and hold
// `pixels` where they lie.
void copyPixels(const QImage& from, QPoint fromAt, QImage& to, QPoint toAt, const QRect& pixels);

}
