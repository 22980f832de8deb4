#pragma once

#include <QImage>
#include <QRect>
#include <optional>

namespace pemmo {

// The smallest rectangle around every pixel with some alpha; none for an empty or fully
// transparent image.
std::optional<QRect> inkedBounds(const QImage& image);

}
