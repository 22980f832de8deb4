/*
 * Turns pictures into PNG bytes in memory through libpng and reads them back through Qt. Writing
 * takes two passes over the same pixels, one for the size and one for the bytes.
 */
#include "toolkit/png_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <png.h>

namespace pemmo {

std::optional<QByteArray> pngBytes(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    // PNG keeps straight (not premultiplied) alpha, in bytes of red, green, blue, alpha.
    const QImage straight = picture.convertToFormat(QImage::Format_RGBA8888);
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(straight.width());
    image.height = static_cast<png_uint_32>(straight.height());
    image.format = PNG_FORMAT_RGBA;
    // In bytes, as the samples are bytes.
    const auto stride = static_cast<png_int_32>(straight.bytesPerLine());
    png_alloc_size_t size = 0;
    // This pass sets `size` without storing output, so the buffer can be allocated once.
    if (!png_image_write_get_memory_size(image, size, 0, straight.constBits(), stride, nullptr))
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, straight.constBits(), stride, nullptr))
        return std::nullopt;
    // The write sets `size` to the bytes it produced, and the array is cut to that length.
    bytes.resize(static_cast<qsizetype>(size));
    return bytes;
}

QImage pictureFromPng(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}
