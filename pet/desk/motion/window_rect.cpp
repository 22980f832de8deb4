/*
 * Decides whether the host window must change, and to what rectangle. The wanted area is cut to
 * the bounds, grown by the margin and rounded outwards, then compared with the current window. No
 * result means either that nothing wanted lies within the bounds or that the current window will
 * do.
 */
#include "pet/desk/motion/window_rect.h"

#include <algorithm>
#include <cmath>

namespace pemmo::window_rect {

namespace {

struct Edges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static Edges of(const DeskRect& r) { return { r.x, r.y, r.x + r.w, r.y + r.h }; }
    DeskRect rect() const { return { left, top, right - left, bottom - top }; }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool hasArea() const { return width() > 0 && height() > 0; }

    Edges intersected(const Edges& o) const
    {
        return { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom) };
    }
    Edges grown(double by) const { return { left - by, top - by, right + by, bottom + by }; }
    bool contains(const Edges& o, double tolerance) const
    {
        return o.left >= left - tolerance && o.top >= top - tolerance && o.right <= right + tolerance
            && o.bottom <= bottom + tolerance;
    }
};

}

std::optional<DeskRect> placeWindow(const std::optional<DeskRect>& current, const DeskRect& want,
    const DeskRect& bounds, double margin)
{
    const Edges b = Edges::of(bounds);
    const Edges w = Edges::of(want).intersected(b);
    if (!w.hasArea())
        return std::nullopt;
    const Edges grown = w.grown(margin).intersected(b);
    Edges c { std::floor(grown.left), std::floor(grown.top), std::ceil(grown.right), std::ceil(grown.bottom) };

    if (!current)
        return c.rect();
    const Edges now = Edges::of(*current);
    // Only a quarter of the margin has to remain, so small movements cause no new request: with a
    // margin of 40, the window stays until less than 10 is left on some side that the bounds don't
    // cut.
    const Edges needed = w.grown(margin / 4).intersected(b);
    const double area = now.width() * now.height();
    if (b.contains(now, edgeTolerance) && now.contains(needed, edgeTolerance)
        && area <= maxAreaFactor * c.width() * c.height())
        return std::nullopt;
    if (std::abs(c.width() - now.width()) >= 1 || std::abs(c.height() - now.height()) >= 1)
        return c.rect();
    // Same size but a new place: 200 wide becomes 202, growing right if the bounds allow, else
    // left, else giving up 2 on the right.
    if (b.right >= c.right + sizeNudge)
        c.right += sizeNudge;
    else if (b.left <= c.left - sizeNudge)
        c.left -= sizeNudge;
    else
        c.right -= sizeNudge;
    return c.rect();
}

}
