#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

class QTransform;

#include <array>
#include <cstdint>
#include <optional>

namespace pemmo {

// The smallest rectangle of whole pixels that covers `rect`, its edges kept within
// ±2^28 so that no coordinate or size overflows an int, whatever size a damaged setting
// or a runaway value gave the rectangle. Empty for a rectangle that is empty or not finite.
[[nodiscard]] QRect coveringPixels(const QRectF& rect);

// The size a kept picture of `have` grows to when it must hold `need`: a side that is too
// short grows by half at least, so that a drawing growing a little each frame makes a new
// picture now and then rather than every frame.
[[nodiscard]] QSize grownFor(QSize have, QSize need);

// What of `box` lies outside `inner`, as up to four bands (above, below, left and right of
// what the two share), some of them empty.
[[nodiscard]] std::array<QRect, 4> bandsAround(const QRect& box, const QRect& inner);

// The pixels `rect` covers, 0 when it is empty.
[[nodiscard]] qint64 areaOf(const QRect& rect);

// How far `transform` stretches a unit length at most, whichever way it points: the
// larger singular value of its linear part.
[[nodiscard]] double largestStretch(const QTransform& transform);

class Clock;

// When a kept picture or box more than twice as large as it must be is made smaller: once
// it has stayed so for `afterMs`, so that a bubble or speed lines that come and go find the
// room they had.
class ShrinkDelay {
public:
    static constexpr std::int64_t afterMs = 8000;

    // Whether `kept` is to shrink to `needed` now; asks `clock` only while it is too large.
    [[nodiscard]] bool due(const QRect& kept, const QRect& needed, const Clock& clock);
    // Counts anew, as after a shrink or when the kept picture is made again.
    void reset() { m_tooLargeSinceMs.reset(); }

private:
    // Since when the kept one has been far larger than it must be (monotonic ms), while it is.
    std::optional<std::int64_t> m_tooLargeSinceMs;
};

}
