#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace pemmo {

class Engine;

// Frames a panel engine's window before it shows: titled "Room" or "Treasure Hunt"
// after the screen it runs, 420 x 820 points (less high on a smaller screen, so that its
// window manager's frame fits too) and not resizable, in the middle of the screen; Esc
// and Ctrl+W close it. The treasure hunt is as tall as what it shows asks, within that,
// from `huntLeast` points on, and follows it. The share window is fitted and placed the
// same way, at 420 x 480 points; the desk's window is left as it is.
void framePanelWindow(QWidget& window, const Engine& engine);

// The panel's size on a screen with this free area, in a window manager's frame of
// these margins: 420 x 820 points, only less high where the screen is, so that the
// title bar and the buttons at the bottom stay in view.
[[nodiscard]] QSize panelSize(const QRect& area, const QMargins& frame = {});

// Where a window of `size` goes in the screen's free `area`: in its middle, but never
// above or left of it, so a window taller than a small screen keeps its title bar and
// header in view.
[[nodiscard]] QRect panelPlacement(QSize size, const QRect& area);

inline constexpr int panelWidth = 420;
inline constexpr int panelHeight = 820;
// Below this the room has no space left for the pet; a 640 x 480 screen, less a window
// manager's title bar and a desktop's panel, leaves more.
inline constexpr int panelShortest = 400;
// The least height of the treasure hunt, about that of its card with nothing to dig: the
// window opens at it while the hunt loads.
inline constexpr int huntLeast = 200;

}
