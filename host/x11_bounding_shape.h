#pragma once

#include <QRegion>
#include <QWindow>

namespace pemmo {

// Shows only `region` (window coordinates) of the window: everything else shows the
// windows below, even where the window would paint. An empty region shows nothing.
// False when the window is not on an X11 display.
bool setX11BoundingRegion(QWindow& window, const QRegion& region);
// The whole window shows again.
bool clearX11BoundingShape(QWindow& window);

}
