#include "toolkit/text_images.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>

namespace pemmo {

int TextImages::bucketOf(double pixels)
{
    const double wanted = std::isfinite(pixels) ? std::clamp(pixels, double(minPixels), double(maxPixels)) : minPixels;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(wanted))));
}

const QImage& TextImages::image(std::string_view text, double pixels)
{
    const int bucket = bucketOf(pixels);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& e) { return e.pixels == bucket && e.text == text; });
    if (found != m_entries.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found);
        return m_entries.front().image;
    }
    if (m_entries.size() >= capacity)
        m_entries.pop_back();
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    m_entries.push_front(Entry { std::string(text), bucket, draw(qtext, bucket) });
    return m_entries.front().image;
}

QImage TextImages::draw(const QString& text, int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font);
    const int width = std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))));
    const int height = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    // Drawn premultiplied, the format the canvas composites without converting.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, metrics.ascent()), text);
    return image;
}

}
