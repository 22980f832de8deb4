#include "pet/desk/painting/desk_picture.h"

#include "toolkit/clear_picture.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/opaque_region.h"
#include "toolkit/pixel_copy.h"
#include "toolkit/pixel_rect.h"
#include "toolkit/pool_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pemmo {

namespace {

// What a scene's reach may miss by rounding, points.
constexpr int reachSlack = 2;
// The least room the kept picture leaves around what it must hold, device pixels.
constexpr int leastRoomPx = 32;

// The rectangle of pixels where two pictures differ: `fresh` from its top-left, `shown`
// from `at`.
QRect changedPixels(const QImage& fresh, const QImage& shown, const QRect& at)
{
    int top = -1;
    int bottom = -1;
    int left = at.width();
    int right = -1;
    const auto rowBytes = static_cast<std::size_t>(at.width()) * sizeof(QRgb);
    for (int y = 0; y < at.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(at.y() + y)) + at.x();
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int first = 0;
        while (a[first] == b[first])
            ++first;
        int last = at.width() - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(at.x() + left, at.y() + top, right - left + 1, bottom - top + 1);
}

// Moves the pixels of `from` to `to` (the same size) within one picture that is clear
// beyond `from`, and clears what of `from` the move left behind: only the drawn rows are
// touched, never the whole picture.
void shiftPixels(QImage& picture, const QRect& from, const QRect& to)
{
    if (from.isEmpty())
        return;
    const auto rowBytes = static_cast<std::size_t>(from.width()) * sizeof(QRgb);
    // Rows are moved in the order that reads each before it is written over.
    const bool downwards = to.top() > from.top();
    for (int i = 0; i < from.height(); ++i) {
        const int row = downwards ? from.height() - 1 - i : i;
        const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(from.top() + row)) + from.left();
        std::memmove(reinterpret_cast<QRgb*>(picture.scanLine(to.top() + row)) + to.left(), source, rowBytes);
    }
    for (int y = from.top(); y <= from.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (y < to.top() || y > to.bottom()) {
            std::fill(line + from.left(), line + from.right() + 1, QRgb { 0 });
            continue;
        }
        if (from.left() < to.left())
            std::fill(line + from.left(), line + std::min(from.right() + 1, to.left()), QRgb { 0 });
        if (from.right() > to.right())
            std::fill(line + std::max(from.left(), to.right() + 1), line + from.right() + 1, QRgb { 0 });
    }
}

}

bool DeskPicture::setView(QSize size, double pixelRatio)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    if (m_hasView && size == m_view && ratio == m_ratio)
        return false;
    m_hasView = true;
    m_view = size;
    m_ratio = ratio;
    m_window = QRect(0, 0, std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
        std::max(1, static_cast<int>(std::ceil(size.height() * ratio))));
    m_picture = QImage();
    m_extent = QRect();
    m_inked = QRect();
    m_shrink.reset();
    m_mask = QImage();
    m_maskStale = true;
    m_maskKept = false;
    m_uncovered = QRect();
    m_covered = QRegion();
    return true;
}

QRect DeskPicture::devicePixels(const QRect& area) const
{
    return PoolPainting::devicePixels(area, m_ratio).intersected(m_window);
}

QRect DeskPicture::paint(const QRect& area, const std::function<void(QPainter&)>& draw, const std::optional<QRect>& reach)
{
    const QRect pixels = devicePixels(area);
    if (!reach)
        return paintPixels(pixels, draw);
    const QRect reached = devicePixels(reach->adjusted(-reachSlack, -reachSlack, reachSlack, reachSlack)) & pixels;
    const QRect before = m_inked & pixels;
    // Far apart (a pet put down elsewhere, a fling): what was drawn is painted over first
    // and the new drawing after, so that neither the painting nor the kept picture spans
    // the way between them.
    if (!before.isEmpty() && !reached.isEmpty() && 2 * (areaOf(before) + areaOf(reached)) < areaOf(before | reached)) {
        const QRect cleared = paintPixels(before, draw);
        return cleared | paintPixels(reached, draw);
    }
    return paintPixels(before | reached, draw);
}

QRect DeskPicture::paintPixels(const QRect& pixels, const std::function<void(QPainter&)>& draw)
{
    if (pixels.isEmpty())
        return {};
    // An area that holds all that was drawn tells exactly what is drawn after it.
    const bool redrawsAll = m_inked.isEmpty() || pixels.contains(m_inked);
    keep(pixels | m_inked);
    const QImage& fresh = m_fresh.paintPixels(pixels, m_ratio, draw);
    if (redrawsAll) {
        const QImage painted(fresh.constBits(), pixels.width(), pixels.height(), fresh.bytesPerLine(), fresh.format());
        m_inked = inkedBounds(painted).value_or(QRect()).translated(pixels.topLeft());
    }
    const QRect changed = changedPixels(fresh, m_picture, pixels.translated(-m_extent.topLeft())).translated(m_extent.topLeft());
    if (changed.isEmpty())
        return {};
    copyPixels(fresh, pixels.topLeft(), m_picture, m_extent.topLeft(), changed);
    if (!redrawsAll)
        m_inked |= changed;
    if (m_maskKept)
        m_uncovered |= changed;
    return pointsOf(changed);
}

void DeskPicture::keep(const QRect& needed)
{
    const int room = std::max(leastRoomPx, std::max(needed.width(), needed.height()) / 2);
    const QRect roomy = needed.adjusted(-room, -room, room, room) & m_window;
    const bool shrinks = m_shrink.due(m_extent, roomy, *m_clock);
    if (m_extent.contains(needed) && !shrinks)
        return;
    const QRect drawn = m_inked & m_extent;
    const QSize size = m_picture.size();
    const QRect sized(QPoint(0, 0), shrinks ? roomy.size() : grownFor(size, roomy.size()).boundedTo(m_window.size()));
    const QRect placed = movedWithin(sized.translated(roomy.center() - sized.center()));
    if (!shrinks && sized.size() == size) {
        // The picture moves along with what is drawn, keeping its pixels: a pet on its way
        // across the window allocates nothing.
        shiftPixels(m_picture, drawn.translated(-m_extent.topLeft()), drawn.translated(-placed.topLeft()));
    } else {
        QImage next = clearPicture(sized.size());
        if (!drawn.isEmpty())
            copyPixels(m_picture, m_extent.topLeft(), next, placed.topLeft(), drawn);
        m_picture = std::move(next);
        m_shrink.reset();
    }
    m_extent = placed;
    // Built again over the new extent when next asked for.
    m_maskStale = true;
}

QRect DeskPicture::movedWithin(QRect rect) const
{
    rect.moveLeft(std::clamp(rect.left(), m_window.left(), std::max(m_window.left(), m_window.right() - rect.width() + 1)));
    rect.moveTop(std::clamp(rect.top(), m_window.top(), std::max(m_window.top(), m_window.bottom() - rect.height() + 1)));
    return rect;
}

QRect DeskPicture::pointsOf(const QRect& pixels) const
{
    return QRectF(pixels.x() / m_ratio, pixels.y() / m_ratio, pixels.width() / m_ratio, pixels.height() / m_ratio)
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), m_view));
}

void DeskPicture::show(QPainter& painter, const QRect& area) const
{
    const QRect pixels = devicePixels(area) & m_extent;
    if (pixels.isEmpty())
        return;
    painter.drawImage(QRectF(pixels.x() / m_ratio, pixels.y() / m_ratio, pixels.width() / m_ratio, pixels.height() / m_ratio),
        m_picture, QRectF(pixels.translated(-m_extent.topLeft())));
}

QImage DeskPicture::window() const
{
    QImage whole(m_window.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    if (!m_picture.isNull())
        copyPixels(m_picture, m_extent.topLeft(), whole, QPoint(0, 0), m_extent);
    return whole;
}

const QRegion& DeskPicture::covered()
{
    if (m_maskStale) {
        m_covered = QRegion();
        if (m_picture.isNull())
            return m_covered;
        if (m_mask.size() != m_picture.size())
            m_mask = QImage(m_picture.size(), QImage::Format_Grayscale8);
        m_mask.fill(0);
        m_uncovered = m_extent;
        m_maskStale = false;
        m_maskKept = true;
    }
    const QRect dirty = std::exchange(m_uncovered, QRect()) & m_extent;
    const QPoint at = m_extent.topLeft();
    bool crossed = false;
    for (int y = dirty.top(); y <= dirty.bottom() && !dirty.isEmpty(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(m_picture.constScanLine(y - at.y()));
        uchar* mask = m_mask.scanLine(y - at.y());
        for (int x = dirty.left() - at.x(); x <= dirty.right() - at.x(); ++x) {
            // Pixels at least half opaque belong to the pet; fainter edges would show black.
            const uchar covers = qAlpha(pixel[x]) >= 128 ? 255 : 0;
            crossed = crossed || mask[x] != covers;
            mask[x] = covers;
        }
    }
    if (!crossed)
        return m_covered;
    // The changed pixels' share anew, read in place from the picture.
    const QImage changed(m_picture.constBits() + qsizetype { dirty.y() - at.y() } * m_picture.bytesPerLine()
            + qsizetype { dirty.x() - at.x() } * 4,
        dirty.width(), dirty.height(), m_picture.bytesPerLine(), m_picture.format());
    const QRegion within = opaqueRegion(changed, dirty.topLeft());
    m_covered = m_covered.subtracted(QRegion(dirty)).united(within);
    return m_covered;
}

}
