#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QString>

#include <cstdint>

struct xcb_connection_t;
struct xcb_screen_t;

namespace pemmo::test {

// The share of a screen's picture, sampled every few pixels, that shows `colour`.
[[nodiscard]] double shareShowing(const QImage& screen, QRgb colour);

// A test's own connection to a screen of an X display, for what the X tools cannot tell: the screen
// as shown, a window's input shape, the desktop's colour.
class XScreen {
public:
    explicit XScreen(const QString& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    [[nodiscard]] bool isOpen() const { return m_screen != nullptr; }

    // Paints the desktop in one colour, also as the background picture a compositing
    // manager looks for.
    void paintDesktop(QRgb colour);
    // What the screen shows now, all of it or an area; null when it could not be read.
    [[nodiscard]] QImage grab() const;
    [[nodiscard]] QImage grab(const QRect& area) const;
    // Whether a compositing manager runs.
    [[nodiscard]] bool isComposited() const;
    // The bounds of the area where the window takes clicks, in screen coordinates;
    // empty when it takes none.
    [[nodiscard]] QRect inputBounds(std::uint32_t window) const;
    // Where the window lies, in screen pixels; empty when it is gone.
    [[nodiscard]] QRect frame(std::uint32_t window) const;
    // Where the window takes clicks, in screen coordinates: its input shape within its
    // bounding shape, as the X server clips the one by the other.
    [[nodiscard]] QRegion clickable(std::uint32_t window) const;

    // A window of the desktop's colour over the whole screen, under every other window and
    // out of the window manager's hands, that counts the presses reaching it.
    void catchClicks(QRgb colour);
    // The presses the catching window took so far.
    [[nodiscard]] int caught();
    // The windows the window manager does not manage (menus, pop-ups) on show, the
    // catching window left out.
    [[nodiscard]] int popUps() const;

private:
    [[nodiscard]] std::uint32_t atom(const char* name) const;

    [[nodiscard]] QRegion shape(std::uint32_t window, std::uint8_t kind) const;

    int m_number = 0;
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    std::uint32_t m_catcher = 0;
    int m_caught = 0;
};

}
