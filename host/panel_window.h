#pragma once

class QWidget;

namespace pemmo {

class Engine;

// Frames a panel engine's window before it shows: titled "Room" or "Treasure Hunt"
// after the screen it runs, 420 x 820 points and not resizable, in the middle of
// the screen. Other engines' windows are left as they are.
void framePanelWindow(QWidget& window, const Engine& engine);

inline constexpr int panelWidth = 420;
inline constexpr int panelHeight = 820;

}
