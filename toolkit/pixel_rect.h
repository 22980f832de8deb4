#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

namespace pemmo {

// The smallest rectangle of whole pixels that covers `rect`, its edges kept within
// ±2^28 so that no coordinate or size overflows an int, whatever size a damaged setting
// or a runaway value gave the rectangle. Empty for a rectangle that is empty or not finite.
[[nodiscard]] QRect coveringPixels(const QRectF& rect);

// The size a kept picture of `have` grows to when it must hold `need`: a side that is too
// short grows by half at least, so that a drawing growing a little each frame makes a new
// picture now and then rather than every frame.
[[nodiscard]] QSize grownFor(QSize have, QSize need);

}
