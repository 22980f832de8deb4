#pragma once

#include "toolkit/kept_pictures.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <map>

namespace pemmo::test {

// Kept pictures composed on the client, as the X server composes them: what a window
// composed from them shows, and what was kept and composed.
class ComposedPictures final : public KeptPictures {
public:
    explicit ComposedPictures(QSize window)
        : m_window(window, QImage::Format_ARGB32_Premultiplied)
    {
        m_window.fill(Qt::transparent);
    }

    Id keep(const QImage& image) override
    {
        ++kept;
        keptBytes += static_cast<std::int64_t>(image.width()) * image.height() * 4;
        // A deep copy: the picture may be a view into pixels its owner draws over next.
        m_pictures[++m_next] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        return m_next;
    }
    void drop(Id id) override { m_pictures.erase(id); }
    void compose(const QRect& box, std::span<const Laid> laid) override
    {
        ++composed;
        composedPixels += static_cast<std::int64_t>(box.width()) * box.height();
        QImage frame(box.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        for (const Laid& picture : laid) {
            const auto it = m_pictures.find(picture.id);
            if (it != m_pictures.end())
                painter.drawImage(picture.pixels.topLeft() - box.topLeft(), it->second);
        }
        painter.end();
        QPainter onto(&m_window);
        onto.setCompositionMode(QPainter::CompositionMode_Source);
        onto.drawImage(box.topLeft(), frame);
    }

    [[nodiscard]] const QImage& window() const { return m_window; }
    [[nodiscard]] std::size_t held() const { return m_pictures.size(); }

    int kept = 0;
    std::int64_t keptBytes = 0;
    int composed = 0;
    std::int64_t composedPixels = 0;

private:
    QImage m_window;
    std::map<Id, QImage> m_pictures;
    Id m_next = none;
};

}
