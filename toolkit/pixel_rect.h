#pragma once

#include <QRect>
#include <QRectF>

namespace pemmo {

// The smallest rectangle of whole pixels that covers `rect`, its edges kept within
// ±2^28 so that no coordinate or size overflows an int, whatever size a damaged setting
// or a runaway value gave the rectangle. Empty for a rectangle that is empty or not finite.
[[nodiscard]] QRect coveringPixels(const QRectF& rect);

}
