#pragma once

#include <QRect>
#include <QRegion>
#include <QWindow>

#include <cstdint>

namespace pemmo {

// Whether a request goes to the X server at once, or waits on the connection for the
// caller to send it with what else it queues.
enum class X11Send : std::uint8_t { now, queued };

// Lets pointer input reach a window only inside `area` (window coordinates); everywhere
// else clicks fall through to the windows below. Only the input shape is set, so drawing
// outside the area is not clipped. False when the window is not on an X11 display (then
// the window keeps taking all input).
bool setX11InputShape(QWindow& window, const QRegion& area, X11Send send = X11Send::now);

// Keeps the window on every workspace, above normal windows and out of task bars and pagers.
void markX11DeskWindow(QWindow& window);

}
