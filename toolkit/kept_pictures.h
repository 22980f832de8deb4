#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <span>

class QImage;

namespace pemmo {

// Pictures kept where a window is shown (on the X server), and the window's pixels composed
// from them there: a picture is sent once, and laid down again as often as it shows without
// being drawn or sent again. A page is a picture rewritten in place, for what changes often:
// only its changed pixels are sent, and it takes no new room on the server.
class KeptPictures {
public:
    using Id = std::uint32_t;
    static constexpr Id none = 0;

    // A kept picture laid over `pixels` (window device pixels): as it is, its own pixels from
    // `from` on; or, where it is `turned`, taken by `turn` from its own pixels to the window's
    // and sampled bilinearly there (pixel centres, clear beyond its edges), within `pixels`.
    // A page laid again after it was rewritten counts its `drawing` on, so that the window
    // is composed again where it lies.
    struct Laid {
        Id id = none;
        QRect pixels;
        QTransform turn;
        bool turned = false;
        QPoint from;
        std::uint32_t drawing = 0;

        // The same picture laid `by` further.
        [[nodiscard]] Laid moved(QPoint by) const
        {
            Laid laid = *this;
            laid.pixels.translate(by);
            if (turned)
                laid.turn *= QTransform::fromTranslate(by.x(), by.y());
            return laid;
        }
        bool operator==(const Laid&) const = default;
    };

    virtual ~KeptPictures() = default;

    // Keeps a copy of `image` (premultiplied ARGB32, device pixels); `none` when it cannot.
    [[nodiscard]] virtual Id keep(const QImage& image) = 0;
    // Keeps a clear page of `size` device pixels; `none` when it cannot.
    [[nodiscard]] virtual Id keepPage(QSize size) = 0;
    // Writes `image` (premultiplied ARGB32) over the page's pixels from `at` on.
    virtual void put(Id page, const QImage& image, QPoint at) = 0;
    // Makes the page's pixels within `area` clear.
    virtual void clear(Id page, const QRect& area) = 0;
    // Keeps `picture` taken by `turn` from its own pixels to those of a new picture of
    // `size`, sampled as a turned picture is laid (clear where it does not reach): resampled
    // once, it is laid as it is from then on, as often as it lies that way. `none` when it
    // cannot.
    [[nodiscard]] virtual Id keepTurned(Id picture, const QTransform& turn, QSize size) = 0;
    // Gives up a picture or a page.
    virtual void drop(Id id) = 0;
    // The window's pixels within `box` (device pixels) become `laid` over one another, the
    // first lowest, over clear pixels, all at once: nothing between shows.
    virtual void compose(const QRect& box, std::span<const Laid> laid) = 0;
};

}
