#pragma once

#include "toolkit/shown_window.h"
#include "toolkit/x11_echoes.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace pemmo {

// A native window on Qt's X connection shown past Qt's backing store: the window's pixels
// are the view's, with no second window-sized copy to fill and flush, and no wait for the X
// server before the next frame.
class X11ShownWindow final : public ShownWindow, public QAbstractNativeEventFilter {
public:
    // For the native window `window` within the top-level `topLevel` (which may be itself);
    // nothing on another platform, or where the window's pixels are not laid out as a
    // premultiplied 32-bit picture's (ARGB on a window of depth 32, RGB on depth 24).
    [[nodiscard]] static std::unique_ptr<X11ShownWindow> forWindow(std::uint32_t window, std::uint32_t topLevel);
    // Whether Qt runs on X11, where a widget may show its own window this way.
    [[nodiscard]] static bool isAvailable();

    // Only `forWindow` makes one, once it checked the window.
    struct Made;
    X11ShownWindow(const Made&, xcb_connection_t* connection, std::uint32_t window, std::uint32_t topLevel,
        std::uint8_t depth, std::uint32_t visual);
    X11ShownWindow(const X11ShownWindow&) = delete;
    X11ShownWindow& operator=(const X11ShownWindow&) = delete;
    ~X11ShownWindow() override;

    [[nodiscard]] std::uint32_t id() const override { return m_window; }
    [[nodiscard]] std::uint32_t visual() const { return m_visual; }
    void show(const QImage& picture, const QRect& pixels, QPoint at) override;
    void clear(const QRect& pixels) override;
    void shape(const std::optional<QRegion>& region, const QRect& laidAgain) override;
    void hold() override;
    void flush() override;

    // Drops the exposes that the window's own change of shape brought within what the frame
    // that made it lays again: without a compositing manager each would have the window
    // composed again a moment later. What the server exposed beyond it is drawn as it asks.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    std::uint32_t m_topLevel;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth;
    std::uint32_t m_visual;
    bool m_holding = false;
    // The last changes of shape, whose exposes may still be on their way, and what the frame
    // that made each lays again.
    X11Echoes<QRect> m_shaping;
    // The most bytes of pixels one request may carry.
    std::size_t m_requestBytes = 0;
    // The rows of an area narrower than the picture, laid side by side; kept from frame
    // to frame.
    std::vector<std::uint32_t> m_rows;
};

}
