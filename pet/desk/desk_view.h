#pragma once

#include "toolkit/canvas.h"
#include "toolkit/pool_painting.h"

#include <QPointer>
#include <QWidget>

namespace pemmo {

class DeskPet;

// The desk window's content: shows the desk pet's scene, repainting only the areas the
// pet says changed.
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

private:
    void tellRefreshRate();

    QPointer<DeskPet> m_pet;
    Canvas m_canvas;
    PoolPainting m_frame;
};

}
