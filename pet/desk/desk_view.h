#pragma once

#include "toolkit/canvas.h"
#include "toolkit/pool_painting.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace pemmo {

class DeskPet;

// The desk window's content: shows the desk pet's scene, repainting only the areas the
// pet says changed, and tells the pet what the user's hand does on it: a tap, a drag once
// the pointer moved beyond the platform's drag distance, a secondary click.
class DeskView : public QWidget {
    Q_OBJECT
public:
    explicit DeskView(QWidget* parent = nullptr);

    // The pet to show; a new style's pet replaces the old one.
    void showPet(DeskPet* pet);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tellRefreshRate();
    void tapDown();

    // A held press shows as a tap down after this long, unless a drag started first.
    static constexpr int tapDownMs = 100;

    // The left button's press, until its release.
    struct Press {
        QPointF at;
        std::optional<std::int64_t> stampMs;
        bool tapped = false;
        bool dragging = false;
    };

    QPointer<DeskPet> m_pet;
    Canvas m_canvas;
    PoolPainting m_frame;
    std::optional<Press> m_press;
    QTimer m_tapTimer;
};

}
