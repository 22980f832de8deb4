#include "toolkit/moment_picture.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// How much finer than it shows a picture is drawn, before the quarter octave it is rounded
// up to: averaged over each shown pixel, thin strokes keep their weight.
constexpr double fineness = 1.5;
// A moment lasts while the drawing moves by at most this share of a shown pixel.
constexpr double momentPx = 0.25;
// Picture pixels around the bounds for the ink of their edges and the average's reach.
constexpr int margin = 2;

double shownScale(const Canvas& canvas)
{
    return std::sqrt(std::abs(canvas.transform().determinant()));
}

}

double MomentPicture::stepOf(const Canvas& canvas, double unit)
{
    const double shown = unit * shownScale(canvas);
    return shown > 0 && std::isfinite(shown) ? momentPx / shown : 0.0;
}

std::optional<MomentPicture::Key> MomentPicture::keyOf(const Canvas& canvas, double unit, const QRectF& bounds,
    Clock clock, double unitsPerS, std::uint64_t look)
{
    const double shown = unit * shownScale(canvas);
    if (!(shown > 0) || !std::isfinite(shown) || !std::isfinite(clock.time) || bounds.isEmpty()
        || canvas.deviceClipBounds().isEmpty())
        return std::nullopt;
    // Rounded up to a quarter octave, so that a thing resized a little keeps its picture.
    const double perUnit = std::exp2(std::ceil(std::log2(fineness * shown) * 4) / 4);
    if (std::max(bounds.width(), bounds.height()) * perUnit > largestSidePx)
        return std::nullopt;
    // Shown no finer than `perUnit / fineness` pixels a unit.
    const double momentS = unitsPerS > 0 ? momentPx * fineness / (unitsPerS * perUnit) : 0.0;
    if (momentS > 0 && !(clock.stepS > 0) && momentS < shortestMomentS)
        return std::nullopt;
    return Key { .look = look,
        .moment = momentS > 0 ? std::floor(clock.time / momentS) * momentS : 0.0,
        .perUnit = perUnit,
        .bounds = bounds };
}

MomentPicture::Kept* MomentPicture::find(const Key& key)
{
    const auto found = std::ranges::find(m_kept, std::optional<Key>(key), &Kept::key);
    return found == m_kept.end() ? nullptr : &*found;
}

MomentPicture::Kept& MomentPicture::begin(const Key& key)
{
    Kept& kept = *std::ranges::min_element(m_kept, {}, &Kept::laidAt);
    kept.key = key;
    ++m_drawn;
    const QRectF& b = key.bounds;
    kept.at = QRectF(b.topLeft() * key.perUnit, b.bottomRight() * key.perUnit)
                  .toAlignedRect()
                  .adjusted(-margin, -margin, margin, margin);
    if (kept.picture.size() != kept.at.size())
        kept.picture = QImage(kept.at.size(), QImage::Format_ARGB32_Premultiplied);
    kept.picture.fill(Qt::transparent);
    m_painter.begin(&kept.picture);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_canvas.begin(m_painter);
    m_canvas.translate(-QPointF(kept.at.topLeft()));
    m_canvas.scale(key.perUnit);
    return kept;
}

void MomentPicture::finish(Kept& kept)
{
    m_canvas.end();
    m_painter.end();
    m_filter.apply(kept.picture, kept.picture.rect(), fineness);
}

void MomentPicture::layOn(Canvas& canvas, Kept& kept, QPointF origin, double unit)
{
    kept.laidAt = ++m_lays;
    const double unitsPerPixel = unit / kept.key->perUnit;
    const QRectF source(kept.picture.rect());
    canvas.drawImageRect(kept.picture, source,
        QRectF(origin + QPointF(kept.at.topLeft()) * unitsPerPixel, source.size() * unitsPerPixel));
}

}
