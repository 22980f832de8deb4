/*
 * Moves a rectangle of pixels row by row between two pictures, turning shared coordinates into
 * each picture's own rows and columns.
 */
#include "toolkit/pixel_copy.h"

#include <QImage>

#include <cstring>

namespace pemmo {

void copyPixels(const QImage& from, QPoint fromAt, QImage& to, QPoint toAt, const QRect& pixels)
{
    const auto rowBytes = static_cast<std::size_t>(pixels.width()) * sizeof(QRgb);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(from.constScanLine(y - fromAt.y())) + (pixels.x() - fromAt.x());
        // memcpy needs the two ranges not to overlap.
        std::memcpy(reinterpret_cast<QRgb*>(to.scanLine(y - toAt.y())) + (pixels.x() - toAt.x()), source, rowBytes);
    }
}

}
