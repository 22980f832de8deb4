#pragma once

#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
struct xcb_connection_t;

namespace pemmo {

// Lays areas of a picture straight onto a native X window, past Qt's backing store: the
// window's pixels are the picture's, with no second window-sized copy to fill and flush,
// and no wait for the X server before the next frame.
class X11WindowPicture {
public:
    // For the native window `window` on Qt's X connection; nothing on another platform,
    // or where the window's pixels are not laid out as a premultiplied 32-bit picture's
    // (ARGB on a window of depth 32, RGB on depth 24).
    [[nodiscard]] static std::unique_ptr<X11WindowPicture> forWindow(std::uint32_t window);
    // Whether Qt runs on X11, where a widget may paint its own window this way.
    [[nodiscard]] static bool isAvailable();
    // Only `forWindow` makes one, once it checked the window.

    struct Made;
    X11WindowPicture(const Made&, xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth);
    X11WindowPicture(const X11WindowPicture&) = delete;
    X11WindowPicture& operator=(const X11WindowPicture&) = delete;
    ~X11WindowPicture();

    [[nodiscard]] std::uint32_t window() const { return m_window; }

    // Sends `pixels` (within the picture) of `picture`, premultiplied ARGB, to the window's
    // pixels from `at` on.
    void show(const QImage& picture, const QRect& pixels, QPoint at);
    // Makes `pixels` (device pixels) of the window clear.
    void clear(const QRect& pixels);

private:
    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth;
    // The most bytes of pixels one request may carry.
    std::size_t m_requestBytes = 0;
    // The rows of an area narrower than the picture, laid side by side; kept from frame
    // to frame.
    std::vector<std::uint32_t> m_rows;
};

}
