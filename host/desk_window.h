#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace pemmo {

// The transparent, frameless, always-on-top window the pet lives in. It lets
// clicks through everywhere except over the pet's hot rectangle, grown by 2 points.
class DeskWindow : public QWidget {
    Q_OBJECT
public:
    explicit DeskWindow(QWidget* parent = nullptr);
    // The engine's root view fills the window, which takes it in as a child. A root view
    // that paints on screen (X11) has the window paint on screen too, so Qt keeps no
    // window-sized picture for it.
    void setRootView(QWidget* view);
    [[nodiscard]] QPaintEngine* paintEngine() const override;

    // The pet's tappable area in global screen coordinates; empty lets every click through.
    void setHotRect(const QRectF& screenRect);
    const QRectF& hotRect() const { return m_hotRect; }
    // The area that takes clicks, in global screen coordinates.
    QRectF clickableRect() const;

    // Moves and sizes the window, in global screen coordinates.
    void setFrame(const QRect& screenRect);

    // Shows the window above the others, whichever program is in front.
    void orderFront();
    // Takes the window off the screen; the pet is hidden.
    void orderOut();
    // A pop-up menu took the release of the press that opened it: the root view is told
    // the press has ended, so it does not wait for a release that never comes.
    void cancelPress();

    static constexpr qreal hotMargin = 2.0;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInputShape();
    void mapWithoutShadow();

    QRectF m_hotRect;
    QPointer<QWidget> m_rootView;
};

}
