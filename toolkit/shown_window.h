#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <optional>

namespace pemmo {

// The native window a view shows its drawing through, past Qt's painting, at the top-left of
// its top-level window: pixels sent from the client, the top-level's shape where it cannot
// be composited, and the display's other clients held off while one frame's requests are
// carried out. Requests are queued and reach the display together at `flush`.
// What a window of `window` (device pixels) shaped to `before` and then to `after` (all of it
// for none) must have laid again: the box around what the new shape takes in. The X server
// clears all of that box and exposes it, not only what the shape took in, where the window
// is composited onto its parent by the server itself (as a translucent window without a
// compositing manager is).
inline QRect takenInBox(const std::optional<QRegion>& before, const std::optional<QRegion>& after, const QRect& window)
{
    return (after.value_or(QRegion(window)) - before.value_or(QRegion(window))).boundingRect();
}

class ShownWindow {
public:
    virtual ~ShownWindow() = default;

    // The native window.
    [[nodiscard]] virtual std::uint32_t id() const = 0;
    // Sends `pixels` (within the picture) of `picture`, premultiplied ARGB, to the window's
    // device pixels from `at` on.
    virtual void show(const QImage& picture, const QRect& pixels, QPoint at) = 0;
    // Makes `pixels` (device pixels) of the window clear.
    virtual void clear(const QRect& pixels) = 0;
    // Shows only `region` (device pixels) of the top-level window; all of it for none. What
    // the shape takes in is the caller's to draw in the same frame, all of `laidAgain` (see
    // takenInBox): the server's exposes within it are dropped, any beyond it come as others do.
    virtual void shape(const std::optional<QRegion>& region, const QRect& laidAgain) = 0;
    // What is queued from here until `flush` is carried out with the display's other
    // clients held off: nobody sees the window between its requests.
    virtual void hold() = 0;
    // Sends what is queued, and ends a hold.
    virtual void flush() = 0;
};

}
