#pragma once

#include "toolkit/shown_window.h"
#include "toolkit/x11_echoes.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_rectangle_t;

struct xcb_connection_t;

namespace pemmo {

// A native window on Qt's X connection shown past Qt's backing store: the window's pixels
// are the view's, with no second window-sized copy to fill and flush, and no wait for the X
// server before the next frame. The frame is kept in a pixmap of the window's depth that is
// the window's background: the X server shows a part of it on the window when asked, and
// fills whatever of the window it exposes from it by itself. Without a compositing manager
// each new shape exposes what it takes in, which the server would otherwise fill with a
// clear pixel (black on a screen that cannot blend) until the view drew the frame there.
// The window manager's frame window, where one holds the top-level, takes each shape with
// it.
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
    [[nodiscard]] std::uint32_t frameFor(QSize size) override;
    void show(const QImage& picture, const QRect& pixels, QPoint at) override;
    void clear(const QRect& pixels) override;
    void shape(const std::optional<QRegion>& region) override;
    void showFrame(std::span<const QRect> areas) override;
    void flush() override;

    // Drops the exposes the window's own change of shape brings: the server has filled
    // what it exposed from the frame, and Qt need not hear of it. Follows the top-level
    // into and out of the window manager's frame.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // A frame is made with room to grow by this many pixels in each direction, rounded up
    // to them, so a box that grows a little at a time does not make one at every frame.
    static constexpr int frameStepPx = 64;
    // A frame this many times the area a smaller box needs, asked for this many frames in a
    // row, is made anew at the smaller size: the box of a thrown pet shrinks back as it
    // settles, and a window manager may still be carrying out an earlier, larger one.
    static constexpr int roomyShare = 4;
    static constexpr int roomyFrames = 90;

private:
    // The window manager's frame the top-level lies in, as it lies at `at` in `parent`.
    [[nodiscard]] std::uint32_t frameOf(std::uint32_t parent, QPoint at) const;

    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    std::uint32_t m_topLevel;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth;
    std::uint32_t m_visual;
    // The pixmap the frame is laid on, the window's background, and its size; 0 before the
    // first frame.
    std::uint32_t m_frame = 0;
    QSize m_frameSize;
    // The frames in a row that asked for a far smaller one.
    int m_roomy = 0;
    // The last changes of shape, the window's and its manager's frame's, whose exposes may
    // still be on their way.
    X11Echoes<> m_shaping;
    // The rectangles of the shape being laid, kept from frame to frame.
    std::vector<xcb_rectangle_t> m_shapeRects;
    // The screen's root window, and the window manager's frame the top-level lies in (0
    // where it lies on the root, or where the frame draws around it).
    std::uint32_t m_root = 0;
    std::uint32_t m_managerFrame = 0;
    // The most bytes of pixels one request may carry.
    std::size_t m_requestBytes = 0;
    // The rows of an area narrower than the picture, laid side by side; kept from frame
    // to frame.
    std::vector<std::uint32_t> m_rows;
};

}
