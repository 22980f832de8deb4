#include "pet/desk/painting/desk_picture.h"

#include "toolkit/pool_painting.h"

#include <QBitmap>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const QImage& fresh = m_fresh.paintPixels(pixels, m_ratio, draw);
    const QRect changed = changedPixels(fresh, m_picture, pixels);
    if (changed.isEmpty())
        return {};
    const auto rowBytes = static_cast<std::size_t>(changed.width()) * sizeof(QRgb);
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(fresh.constScanLine(y - pixels.y())) + (changed.x() - pixels.x());
        std::memcpy(reinterpret_cast<QRgb*>(m_picture.scanLine(y)) + changed.x(), from, rowBytes);
    }
    return QRectF(changed.x() / m_ratio, changed.y() / m_ratio, changed.width() / m_ratio, changed.height() / m_ratio)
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

QRegion DeskPicture::covered(const QRect& area) const
{
    const QRect pixels = devicePixels(area);
    if (pixels.isEmpty())
        return {};
    // Pixels at least half opaque belong to the pet; fainter edges would show black.
    const QImage mask = m_picture.copy(pixels).createAlphaMask(Qt::ThresholdAlphaDither);
    return QRegion(QBitmap::fromImage(mask)).translated(pixels.topLeft());
}

}
