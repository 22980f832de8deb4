#include "pet/desk/desk_view.h"

#include "pet/desk/desk_pet.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace pemmo {

DeskView::DeskView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DeskView::showPet(DeskPet* pet)
{
    if (m_pet)
        disconnect(m_pet, nullptr, this, nullptr);
    m_pet = pet;
    if (!pet)
        return;
    connect(pet, &DeskPet::repaintNeeded, this, [this](const QRect& area) { update(area); });
    pet->setViewSize(QSizeF(size()));
    tellRefreshRate();
    update();
}

void DeskView::paintEvent(QPaintEvent* event)
{
    if (!m_pet)
        return;
    const QRect area = event->rect();
    const QImage& frame = m_frame.paint(area, devicePixelRatioF(), [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        m_canvas.begin(painter);
        m_pet->paint(m_canvas);
        m_canvas.end();
    });
    QPainter painter(this);
    const double ratio = frame.devicePixelRatio();
    painter.drawImage(area.topLeft(), frame, QRect(QPoint(0, 0), (QSizeF(area.size()) * ratio).toSize()));
}

void DeskView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pet)
        m_pet->setViewSize(QSizeF(size()));
}

void DeskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tellRefreshRate();
}

void DeskView::mousePressEvent(QMouseEvent* event)
{
    // The window takes clicks only over the pet, so a secondary press here is on it.
    if (event->button() == Qt::RightButton && m_pet) {
        m_pet->openMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DeskView::tellRefreshRate()
{
    if (!m_pet)
        return;
    if (const QScreen* screen = this->screen())
        m_pet->setRefreshHz(screen->refreshRate());
}

}
