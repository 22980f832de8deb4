/*
 * Wraps zeroed calloc memory in a QImage that frees it through its cleanup function, with Qt's own
 * allocation as the fallback.
 */
#include "toolkit/clear_picture.h"

#include <cstdlib>

namespace pemmo {

QImage clearPicture(QSize size)
{
    if (size.isEmpty())
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Four bytes per pixel keep rows 32-bit aligned, as QImage requires: width 101 gives 404.
    const auto rowBytes = static_cast<qsizetype>(size.width()) * 4;
    void* bits = std::calloc(static_cast<std::size_t>(size.height()), static_cast<std::size_t>(rowBytes));
    if (!bits) {
        // Left to Qt, which tells a failed allocation by a null picture.
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return picture;
    }
    return QImage(static_cast<uchar*>(bits), size.width(), size.height(), rowBytes, QImage::Format_ARGB32_Premultiplied,
        [](void* pixels) { std::free(pixels); }, bits);
}

}
