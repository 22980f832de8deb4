#include "pet/desk/painting/desk_picture.h"

#include "toolkit/inked_bounds.h"
#include "toolkit/pool_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace pemmo {

namespace {

// The rectangle of pixels where two pictures of the same size differ: `fresh` from its
// top-left, `shown` from `at`.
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

// The rectangle of pixels of `now` within `span` that differ from `before`, which held
// the pixels of `beforeAt` (all else was transparent).
QRect changedPixels(const QImage& now, const QRect& span, const QImage& before, const QRect& beforeAt)
{
    QRect changed;
    for (int y = span.top(); y <= span.bottom(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        const bool rowBefore = y >= beforeAt.top() && y <= beforeAt.bottom();
        const auto* old = rowBefore ? reinterpret_cast<const QRgb*>(before.constScanLine(y - beforeAt.top())) : nullptr;
        int first = -1;
        int last = -1;
        for (int x = span.left(); x <= span.right(); ++x) {
            const QRgb was = old && x >= beforeAt.left() && x <= beforeAt.right() ? old[x - beforeAt.left()] : 0;
            if (pixel[x] == was)
                continue;
            first = first < 0 ? x : first;
            last = x;
        }
        if (first >= 0)
            changed |= QRect(first, y, last - first + 1, 1);
    }
    return changed;
}

}

bool DeskPicture::setView(QSize size, double pixelRatio)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    if (size == m_view && ratio == m_ratio && !m_picture.isNull())
        return false;
    m_view = size;
    m_ratio = ratio;
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
    m_picture = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    m_picture.setDevicePixelRatio(ratio);
    m_mask = QImage();
    m_covered = QRegion();
    m_inked = QRect();
    return true;
}

QRect DeskPicture::devicePixels(const QRect& area) const
{
    return PoolPainting::devicePixels(area, m_ratio).intersected(m_picture.rect());
}

QRect DeskPicture::paint(const QRect& area, const std::function<void(QPainter&)>& draw)
{
    const QRect pixels = devicePixels(area);
    if (pixels.isEmpty())
        return {};
    if (pixels == m_picture.rect())
        return paintWhole(draw);
    const QImage& fresh = m_fresh.paintPixels(pixels, m_ratio, draw);
    const QRect changed = changedPixels(fresh, m_picture, pixels);
    if (changed.isEmpty())
        return {};
    const auto rowBytes = static_cast<std::size_t>(changed.width()) * sizeof(QRgb);
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(fresh.constScanLine(y - pixels.y())) + (changed.x() - pixels.x());
        std::memcpy(reinterpret_cast<QRgb*>(m_picture.scanLine(y)) + changed.x(), from, rowBytes);
    }
    m_inked |= changed;
    if (!m_mask.isNull())
        m_uncovered |= changed;
    return pointsOf(changed);
}

QRect DeskPicture::paintWhole(const std::function<void(QPainter&)>& draw)
{
    const QRect drawn = m_inked;
    const QImage before = drawn.isEmpty() ? QImage() : m_picture.copy(drawn);
    // The painter scales to device pixels itself, as on the picture ahead.
    m_picture.setDevicePixelRatio(1.0);
    m_fresh.paintOnto(m_picture, m_picture.rect(), m_ratio, draw);
    m_picture.setDevicePixelRatio(m_ratio);
    m_inked = inkedBounds(m_picture).value_or(QRect());
    // Outside what was drawn before and what is drawn now, both are transparent.
    const QRect changed = changedPixels(m_picture, drawn | m_inked, before, drawn);
    if (changed.isEmpty())
        return {};
    if (!m_mask.isNull())
        m_uncovered |= changed;
    return pointsOf(changed);
}

QRect DeskPicture::pointsOf(const QRect& pixels) const
{
    return QRectF(pixels.x() / m_ratio, pixels.y() / m_ratio, pixels.width() / m_ratio, pixels.height() / m_ratio)
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), m_view));
}

void DeskPicture::show(QPainter& painter, const QRect& area) const
{
    const QRect pixels = devicePixels(area);
    if (pixels.isEmpty())
        return;
    painter.drawImage(QRectF(pixels.x() / m_ratio, pixels.y() / m_ratio, pixels.width() / m_ratio, pixels.height() / m_ratio),
        m_picture, QRectF(pixels));
}

const QRegion& DeskPicture::covered()
{
    if (m_mask.size() != m_picture.size()) {
        m_mask = QImage(m_picture.size(), QImage::Format_Grayscale8);
        m_mask.fill(0);
        m_covered = QRegion();
        m_uncovered = m_picture.rect();
    }
    const QRect dirty = std::exchange(m_uncovered, QRect()) & m_picture.rect();
    bool crossed = false;
    for (int y = dirty.top(); y <= dirty.bottom() && !dirty.isEmpty(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(m_picture.constScanLine(y));
        uchar* mask = m_mask.scanLine(y);
        for (int x = dirty.left(); x <= dirty.right(); ++x) {
            // Pixels at least half opaque belong to the pet; fainter edges would show black.
            const uchar covers = qAlpha(pixel[x]) >= 128 ? 255 : 0;
            crossed = crossed || mask[x] != covers;
            mask[x] = covers;
        }
    }
    if (!crossed)
        return m_covered;
    // The rows of the changed pixels anew, as runs: bands in order and runs left to right,
    // a row with the same runs as the band above joining that band, as a region keeps them.
    std::vector<QRect> runs;
    std::size_t band = 0;
    for (int y = dirty.top(); y <= dirty.bottom(); ++y) {
        const std::size_t row = runs.size();
        const uchar* mask = m_mask.constScanLine(y);
        for (int x = dirty.left(); x <= dirty.right(); ++x) {
            if (mask[x] == 0)
                continue;
            const int first = x;
            while (x <= dirty.right() && mask[x] != 0)
                ++x;
            runs.emplace_back(first, y, x - first, 1);
        }
        const bool same = row - band == runs.size() - row && row > band && runs[band].bottom() == y - 1
            && std::equal(runs.begin() + static_cast<std::ptrdiff_t>(band), runs.begin() + static_cast<std::ptrdiff_t>(row),
                runs.begin() + static_cast<std::ptrdiff_t>(row), [](const QRect& a, const QRect& b) {
                    return a.left() == b.left() && a.right() == b.right();
                });
        if (same) {
            for (std::size_t i = band; i < row; ++i)
                runs[i].setBottom(y);
            runs.resize(row);
        } else if (runs.size() > row) {
            band = row;
        }
    }
    QRegion within;
    within.setRects(runs.data(), static_cast<int>(runs.size()));
    m_covered = m_covered.subtracted(QRegion(dirty)).united(within);
    return m_covered;
}

}
