#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <optional>
#include <span>

namespace pemmo {

// The native window a view shows its drawing through, past Qt's painting, at the top-left of
// its top-level window, and the top-level's shape where it cannot be composited. The window
// keeps its frame on the display: each frame is laid there first, and shows on the window
// only once `showFrame` asks; whatever of the window the display uncovers meanwhile or later
// (a new shape taking in more, the window manager's frame catching up with it, a window above
// going away) the display itself fills from the frame kept, never with a clear or stale
// pixel and without a paint of the view's. Requests are queued and reach the display
// together at `flush`.
class ShownWindow {
public:
    virtual ~ShownWindow() = default;

    // The native window.
    [[nodiscard]] virtual std::uint32_t id() const = 0;
    // The drawable the frame is kept on, at least `size` (device pixels) large, for a
    // frame to be laid on it from its top-left. One kept for a smaller size, or long kept for
    // a far smaller one, is made anew, holding the last frame laid as far as it reaches.
    [[nodiscard]] virtual std::uint32_t frameFor(QSize size) = 0;
    // Lays `pixels` (within the picture) of `picture`, premultiplied ARGB, on the frame from
    // `at` (device pixels) on.
    virtual void show(const QImage& picture, const QRect& pixels, QPoint at) = 0;
    // Makes `pixels` (device pixels) of the frame clear.
    virtual void clear(const QRect& pixels) = 0;
    // Shows only `region` (device pixels) of the top-level window; all of it for none.
    virtual void shape(const std::optional<QRegion>& region) = 0;
    // The window shows `areas` (device pixels) of its frame as laid now.
    virtual void showFrame(std::span<const QRect> areas) = 0;
    // Sends what is queued.
    virtual void flush() = 0;
};

}
