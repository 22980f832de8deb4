#pragma once

#include <QRect>

#include <functional>

namespace pemmo {

// A top-level window through which a view shows a stage as large as a screen, itself only
// as large as the box of the stage that holds what the view draws: it moves and sizes with
// that box, and the view's drawing keeps the stage's coordinates.
class StageWindow {
public:
    virtual ~StageWindow() = default;

    // The stage in screen points; empty before it is known.
    [[nodiscard]] virtual QRect stage() const = 0;
    // Called whenever the stage changes; the window shows nothing of a new stage until the
    // view shows a box of it.
    virtual void setStageListener(std::function<void()> changed) = 0;
    // Moves and sizes the window over `box` (device pixels of the stage). The request is
    // queued on the display's connection for the view to send with its pixels.
    virtual void showBox(const QRect& box) = 0;
    // The view is about to send a frame: what the window holds back for the display goes
    // with it rather than on its own.
    virtual void frameSending() { }
};

}
