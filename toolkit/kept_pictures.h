#pragma once

#include <QPoint>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <span>

class QImage;

namespace pemmo {

// Pictures kept where a window is shown (on the X server), and the window's pixels composed
// from them there: a picture is sent once, and laid down again as often as it shows without
// being drawn or sent again.
class KeptPictures {
public:
    using Id = std::uint32_t;
    static constexpr Id none = 0;

    // A kept picture laid over `pixels` (window device pixels): as it is, its own size; or,
    // where it is `turned`, taken by `turn` from its own pixels to the window's and sampled
    // bilinearly there (pixel centres, clear beyond its edges), within `pixels`.
    struct Laid {
        Id id = none;
        QRect pixels;
        QTransform turn;
        bool turned = false;

        // The same picture laid `by` further.
        [[nodiscard]] Laid moved(QPoint by) const
        {
            return { id, pixels.translated(by), turned ? turn * QTransform::fromTranslate(by.x(), by.y()) : turn, turned };
        }
        bool operator==(const Laid&) const = default;
    };

    virtual ~KeptPictures() = default;

    // Keeps a copy of `image` (premultiplied ARGB32, device pixels); `none` when it cannot.
    [[nodiscard]] virtual Id keep(const QImage& image) = 0;
    virtual void drop(Id id) = 0;
    // The window's pixels within `box` (device pixels) become `laid` over one another, the
    // first lowest, over clear pixels, all at once: nothing between shows.
    virtual void compose(const QRect& box, std::span<const Laid> laid) = 0;
};

}
