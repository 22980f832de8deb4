#pragma once

#include "pet/desk/painting/desk_picture.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace pemmo {

class DeskPet;
class X11WindowPicture;

// The desk window's content: shows the desk pet's scene and tells the pet what the user's
// hand does on it: a tap, a drag once the pointer moved beyond the platform's drag distance,
// a secondary click; a tap on the dream bubble pops it, and a drag from there does nothing. The areas the pet says changed are painted at once into the window's
// picture, and only the pixels that came out different are repainted: on X11 straight onto
// the view's own window.
class DeskView : public QWidget {
    Q_OBJECT
public:
    // `clock` paces how long the picture keeps room it no longer needs.
    explicit DeskView(const Clock& clock = SystemClock::instance(), QWidget* parent = nullptr);
    ~DeskView() override;

    // The pet to show; a new style's pet replaces the old one.
    void showPet(DeskPet* pet);

    // The window area the scene covers (pixels at least half opaque), in window pixels:
    // all that shows where a translucent window cannot be composited.
    [[nodiscard]] QRegion coverage();
    // What the window shows, in device pixels.
    [[nodiscard]] QImage shown() const { return m_picture.window(); }
    // Whether the window has shown a pet since this view was made.
    [[nodiscard]] bool hasShownPet() const { return m_hasShownPet; }
    // None on X11, where the view lays its picture on its own window itself.
    [[nodiscard]] QPaintEngine* paintEngine() const override;

signals:
    // The window showed a pet for the first time.
    void petShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render(const QRect& area);
    void tellDisplay();
    void tapDown();
    // Sends the areas (window points) to the view's own X window; where the window does
    // not take the picture's pixels as they are, Qt paints the view from then on.
    void showOnWindow(const QRegion& areas);

    // A held press shows as a tap down after this long, unless a drag started first.
    static constexpr int tapDownMs = 100;

    // The left button's press, until its release.
    struct Press {
        QPointF at;
        std::optional<std::int64_t> stampMs;
        bool tapped = false;
        bool dragging = false;
        bool onBubble = false;
    };

    const Clock& m_clock;
    QPointer<DeskPet> m_pet;
    Canvas m_canvas;
    DeskPicture m_picture;
    // On X11 the picture goes straight to the view's own window: Qt's backing store would
    // keep a second window-sized copy and wait for the X server before each frame.
    bool m_onScreen = false;
    std::unique_ptr<X11WindowPicture> m_window;
    std::optional<Press> m_press;
    QTimer m_tapTimer;
    bool m_hasShownPet = false;
};

}
