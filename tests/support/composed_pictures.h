/*
 * Stands in for a display server's picture store using plain QImages, so a test can read back the
 * pixels a window would show. Pictures and pages live in one map under ids that only count up, and
 * `compose` lays them into a frame that replaces part of the window. Upright pictures are drawn by
 * QPainter, turned ones by a sampler written out here in integer steps. The public counters add up
 * as the calls are made and are not reset here.
 */
#pragma once

#include "toolkit/kept_pictures.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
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
        // Widened before multiplying, so a large picture cannot overflow int; four bytes a pixel
        // whatever the format given.
        keptBytes += static_cast<std::int64_t>(image.width()) * image.height() * 4;
        // A deep copy: the picture may be a view into pixels its owner draws over next.
        m_pictures[++m_next] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        return m_next;
    }
    Id keepPage(QSize size) override
    {
        QImage page(size, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::transparent);
        m_pictures[++m_next] = page;
        return m_next;
    }
    void put(Id page, const QImage& image, QPoint at) override
    {
        const auto it = m_pictures.find(page);
        if (it == m_pictures.end())
            return;
        // Counted after the lookup, so a write to an unknown page leaves the counters alone.
        ++written;
        writtenBytes += static_cast<std::int64_t>(image.width()) * image.height() * 4;
        QPainter painter(&it->second);
        // Source replaces what the page held, clear pixels included; the default mode would let
        // the old content show through them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, image);
    }
    void clear(Id page, const QRect& area) override
    {
        const auto it = m_pictures.find(page);
        if (it == m_pictures.end())
            return;
        QPainter painter(&it->second);
        // Painting a transparent colour in the default mode would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
    }
    Id keepTurned(Id picture, const QTransform& turn, QSize size) override
    {
        const auto it = m_pictures.find(picture);
        // Sampling needs the inverse of the turn, so one that flattens the picture is refused with
        // `none`.
        if (it == m_pictures.end() || !turn.isInvertible())
            return none;
        ++keptTurned;
        QImage made(size, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        const QRect all(QPoint(0, 0), size);
        // The new picture is its own frame with its corner at 0,0, so `turn` must map the source
        // into that space. The source stays kept under its old id.
        layTurned(made, all, { .id = picture, .pixels = all, .turn = turn, .turned = true }, it->second);
        m_pictures[++m_next] = made;
        return m_next;
    }
    void drop(Id id) override { m_pictures.erase(id); }
    // Lays the pictures in the order given, later ones on top, into a frame the size of `box`. Ids
    // that are not kept are skipped.
    void compose(const QRect& box, std::span<const Laid> laid) override
    {
        ++composed;
        composedPixels += static_cast<std::int64_t>(box.width()) * box.height();
        QImage frame(box.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        for (const Laid& picture : laid) {
            const auto it = m_pictures.find(picture.id);
            if (it == m_pictures.end())
                continue;
            if (!picture.turned) {
                // Frame positions count from the box's corner: with the box at (100, 50), a
                // picture at (110, 60) lands at (10, 10).
                painter.drawImage(picture.pixels.topLeft() - box.topLeft(), it->second, QRect(picture.from, picture.pixels.size()));
                continue;
            }
            // The sampler writes to the frame's memory directly, so no painter may be active on it
            // meanwhile.
            painter.end();
            layTurned(frame, box, picture, it->second);
            painter.begin(&frame);
        }
        painter.end();
        QPainter onto(&m_window);
        // What the box showed before goes, even where the new frame is clear.
        onto.setCompositionMode(QPainter::CompositionMode_Source);
        onto.drawImage(box.topLeft(), frame);
    }

    [[nodiscard]] const QImage& window() const { return m_window; }
    // A picture kept, as it is kept; none for an id not kept.
    [[nodiscard]] const QImage* picture(Id id) const
    {
        // The pointer holds until this picture is dropped; keeping or dropping others does not
        // move map entries.
        const auto it = m_pictures.find(id);
        return it != m_pictures.end() ? &it->second : nullptr;
    }
    [[nodiscard]] std::size_t held() const { return m_pictures.size(); }

    int kept = 0;
    // Pictures kept turned.
    int keptTurned = 0;
    // Only `keep` adds here; pages and turned pictures do not.
    std::int64_t keptBytes = 0;
    // Writes to pages, and their bytes.
    int written = 0;
    std::int64_t writtenBytes = 0;
    int composed = 0;
    // The area of the boxes, however many pictures overlap in them.
    std::int64_t composedPixels = 0;

    // The RENDER transform of a turn, in its 16.16 fixed point: window pixel to picture.
    static QTransform toPicture(const QTransform& turn)
    {
        const QTransform inverse = turn.inverted();
        // Rounds to the nearest 1/65536, within the range 16.16 can hold: 0.1 becomes 6554/65536,
        // about 0.100006.
        const auto fixed = [](double value) { return std::round(std::clamp(value, -32767.0, 32767.0) * 65536.0) / 65536.0; };
        return QTransform(fixed(inverse.m11()), fixed(inverse.m12()), fixed(inverse.m13()), fixed(inverse.m21()),
            fixed(inverse.m22()), fixed(inverse.m23()), fixed(inverse.dx()), fixed(inverse.dy()), fixed(inverse.m33()));
    }

private:
    // Lays `image` turned over `frame` (the window's `box`) as pixman does: each window
    // pixel's centre taken into the picture, its four nearest pixels weighed in 7-bit steps
    // (clear beyond the picture), laid over what is there.
    static void layTurned(QImage& frame, const QRect& box, const Laid& picture, const QImage& image)
    {
        const QTransform into = toPicture(picture.turn);
        // When the two do not meet, the rectangle is empty and the loops below do not run.
        const QRect within = picture.pixels & box;
        const auto at = [&](int x, int y, int channel) -> std::int64_t {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                return 0;
            return (reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x] >> (8 * channel)) & 0xff;
        };
        for (int y = within.top(); y <= within.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame.scanLine(y - box.top()));
            for (int x = within.left(); x <= within.right(); ++x) {
                const QPointF centre = into.map(QPointF(x + 0.5, y + 0.5));
                // Half a pixel is taken off again so that whole numbers fall on pixel centres.
                // With no turn, window pixel 3 maps to 3.5, then 3.0, and picks picture pixel 3
                // alone.
                const auto fx = static_cast<std::int64_t>(std::floor((centre.x() - 0.5) * 65536.0));
                const auto fy = static_cast<std::int64_t>(std::floor((centre.y() - 0.5) * 65536.0));
                const int x1 = static_cast<int>(fx >> 16);
                const int y1 = static_cast<int>(fy >> 16);
                // The top seven bits of the fraction, doubled to a weight out of 256: a fraction
                // of one half is 32768, which gives 64 and then 128, an even split.
                const std::int64_t wx = ((fx >> 9) & 0x7f) << 1;
                const std::int64_t wy = ((fy >> 9) & 0x7f) << 1;
                std::uint32_t sampled = 0;
                for (int channel = 0; channel < 4; ++channel) {
                    // The four weights add up to 65536, so the shift by 16 below brings the sum
                    // back to 0..255. Channels can be weighed apart because the pixels are
                    // premultiplied.
                    const std::int64_t sum = at(x1, y1, channel) * (256 - wx) * (256 - wy) + at(x1 + 1, y1, channel) * wx * (256 - wy)
                        + at(x1, y1 + 1, channel) * (256 - wx) * wy + at(x1 + 1, y1 + 1, channel) * wx * wy;
                    sampled |= static_cast<std::uint32_t>(sum >> 16) << (8 * channel);
                }
                std::uint32_t& under = row[x - box.left()];
                const std::uint32_t keep = 255 - (sampled >> 24);
                std::uint32_t out = 0;
                for (int channel = 0; channel < 4; ++channel) {
                    // Divides by 255 with rounding, in integers: 200 under a keep of 127 gives t =
                    // 25528, then (99 + 25528) >> 8 = 100, for 99.6 exactly.
                    const std::uint32_t t = ((under >> (8 * channel)) & 0xff) * keep + 0x80;
                    const std::uint32_t value = ((sampled >> (8 * channel)) & 0xff) + (((t >> 8) + t) >> 8);
                    // The cap keeps a sum past 255 from spilling into the next channel.
                    out |= std::min<std::uint32_t>(value, 255) << (8 * channel);
                }
                under = out;
            }
        }
    }

    QImage m_window;
    std::map<Id, QImage> m_pictures;
    // Raised before each use, so the first id already differs from `none`, and a dropped id is not
    // given out again.
    Id m_next = none;
};

}
