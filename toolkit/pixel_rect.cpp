/*
 * Does the whole-pixel arithmetic for pictures kept from one frame to the next. Fractional
 * rectangles become pixel rectangles, sizes grow with room to spare, and areas decide when a kept
 * picture has been too large for long enough. Only the shrink timing holds state; the rest depends
 * on its arguments alone.
 */
#include "toolkit/pixel_rect.h"

#include "toolkit/clock.h"
#include "toolkit/numbers.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pemmo {

QRect coveringPixels(const QRectF& rect)
{
    // Far beyond any screen, and twice it still fits an int.
    constexpr double reach = 1 << 28;
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) || rect.isEmpty())
        return {};
    // Clamped before the cast, as turning a double beyond int's range into an int is undefined.
    const auto edge = [](double value) { return static_cast<int>(clampTo(value, -reach, reach)); };
    // A QRect's corners are inclusive, hence the 1 taken off: 0.5 to 2.5 covers pixels 0 to 2.
    return QRect(QPoint(edge(std::floor(left)), edge(std::floor(top))),
        QPoint(edge(std::ceil(right)) - 1, edge(std::ceil(bottom)) - 1));
}

QSize grownFor(QSize have, QSize need)
{
    // From 100, a need of 101 gives 150, 400 gives 400 and 80 keeps 100.
    const auto side = [](int had, int needed) { return needed > had ? std::max(needed, had + had / 2) : had; };
    return { side(std::max(0, have.width()), need.width()), side(std::max(0, have.height()), need.height()) };
}

qint64 areaOf(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64 { rect.width() } * rect.height();
}

double largestStretch(const QTransform& transform)
{
    // sqrt((a + sqrt(a^2 - 4 det^2)) / 2), with a the sum of the linear part's squared entries.
    const QTransform& t = transform;
    const double sum = t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22();
    const double det = t.determinant();
    // Scaling by 3 and 2 gives sum 13 and det 6, so sqrt((13 + 5) / 2) = 3. The max stops rounding
    // from giving the root of a negative number when both stretches are equal.
    return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

bool ShrinkDelay::due(const QRect& kept, const QRect& needed, const Clock& clock)
{
    if (areaOf(kept) <= 2 * areaOf(needed)) {
        m_tooLargeSinceMs.reset();
        return false;
    }
    const std::int64_t nowMs = clock.monotonicMs();
    if (!m_tooLargeSinceMs)
        m_tooLargeSinceMs = nowMs;
    return nowMs - *m_tooLargeSinceMs >= afterMs;
}

std::array<QRect, 4> bandsAround(const QRect& box, const QRect& inner)
{
    const QRect shared = box & inner;
    if (shared.isEmpty())
        return { box, QRect(), QRect(), QRect() };
    // The upper and lower bands take the full width and the side bands only the shared rows, so no
    // pixel is in two bands.
    return { QRect(box.topLeft(), QPoint(box.right(), shared.top() - 1)),
        QRect(QPoint(box.left(), shared.bottom() + 1), box.bottomRight()),
        QRect(QPoint(box.left(), shared.top()), QPoint(shared.left() - 1, shared.bottom())),
        QRect(QPoint(shared.right() + 1, shared.top()), QPoint(box.right(), shared.bottom())) };
}

}
