#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pemmo {

// PNG bytes of a picture, written by libpng. Qt's image writer loads every image format
// plugin to ask it, before it writes a PNG itself; none of them is needed here. None when
// the picture is empty or cannot be written.
[[nodiscard]] std::optional<QByteArray> pngBytes(const QImage& picture);

// The picture that PNG bytes hold, read by Qt's own PNG reader without asking the image
// format plugins; a null picture when the bytes are no PNG.
[[nodiscard]] QImage pictureFromPng(const QByteArray& bytes);

}
