#pragma once

#include <QImage>
#include <QRect>
#include <optional>

namespace pemmo {

// The smallest rectangle around every pixel with an alpha above `faintest` (0..255); none
// for an empty image or one with no such pixel.
std::optional<QRect> inkedBounds(const QImage& image, int faintest = 0);

}
