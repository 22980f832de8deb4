#pragma once

#include "host/x11_input_shape.h"
#include "toolkit/stage_window.h"

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace pemmo {

class X11BoxMoves;

// The transparent, frameless, always-on-top window the pet lives in. It lets
// clicks through everywhere except over the pet's hot area, grown by 2 points. Its
// frame is the stage the pet is shown on (a screen); a root view that shows a box of the
// stage (see StageWindow) has the window cover only that box, moved and sized with it.
class DeskWindow : public QWidget, public StageWindow {
    Q_OBJECT
public:
    explicit DeskWindow(QWidget* parent = nullptr);
    ~DeskWindow() override;
    // The engine's root view fills the window, which takes it in as a child. A root view
    // that paints on screen (X11) has the window paint on screen too, so Qt keeps no
    // window-sized picture for it.
    void setRootView(QWidget* view);
    [[nodiscard]] QPaintEngine* paintEngine() const override;

    // The pet's tappable area in global screen coordinates: the rectangles of `shape` (from
    // the rectangle's top-left) where it has one, else its whole rectangle; an empty
    // rectangle lets every click through.
    void setHotRect(const QRectF& screenRect, std::vector<QRectF> shape = {});
    const QRectF& hotRect() const { return m_hotRect; }
    // The area that takes clicks, in global screen coordinates.
    QRegion clickable() const;

    // Sets the stage, in global screen coordinates: the window's frame, unless a root view
    // shows a box of it.
    void setFrame(const QRect& screenRect);

    [[nodiscard]] QRect stage() const override { return m_stage; }
    // The window's frame in screen points: the box shown, else Qt's geometry. Qt is not
    // told each time the box moves on the same stage.
    [[nodiscard]] QRect frame() const;
    void setStageListener(std::function<void()> changed) override;
    void showBox(const QRect& box) override;
    void frameSending() override;

    // Shows the window above the others, whichever program is in front.
    void orderFront();
    // Takes the window off the screen; the pet is hidden.
    void orderOut();
    // A pop-up menu took the release of the press that opened it: the root view is told
    // the press has ended, so it does not wait for a release that never comes.
    void cancelPress();

    static constexpr qreal hotMargin = 2.0;
    // While a view sends frames, a new hot rectangle waits this long at most for one to
    // carry its shape, ms: about a frame of a still pet.
    static constexpr int shapeWaitsMs = 50;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The area that takes clicks, window pixels, for the window's frame as it is now, or
    // as a box just asked for.
    [[nodiscard]] QRegion inputShape() const;
    void applyInputShape(X11Send send = X11Send::now);
    void mapWithoutShadow();
    // Sizes the root view to the window, or to the stage when it shows boxes of it.
    void fitRootView();

    QRectF m_hotRect;
    std::vector<QRectF> m_hotShape;
    // The pixels the shape takes clicks on, from the whole pixel at or left of and above
    // the rectangle's top-left, wherever within that pixel it lies: made once for each
    // shape, and moved with the rectangle.
    QRegion m_shapePixels;
    QPointer<QWidget> m_rootView;
    QRect m_stage;
    std::function<void()> m_stageChanged;
    // The box a root view shows, device pixels of the screen; none before it shows one.
    std::optional<QRect> m_shown;
    std::unique_ptr<X11BoxMoves> m_moves;
    // The stage Qt last heard of a box on.
    std::optional<QRect> m_toldStage;
    QRegion m_inputApplied;
    bool m_inputKnown = false;
    // Sends the shape of a hot rectangle that no frame carried in time.
    QTimer m_shapeDue;
};

}
