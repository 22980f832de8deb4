#include "host/desk_window.h"

#include "host/x11_input_shape.h"
#include "toolkit/pixel_rect.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace pemmo {

DeskWindow::DeskWindow(QWidget* parent)
    // It never takes the keyboard from the window the user types in: a tap on the pet is
    // not a wish to type to it. Its menus hold the keyboard while open, and its alerts
    // are windows of their own that take it.
    : QWidget(parent,
          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint
              | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Pemmo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DeskWindow::setRootView(QWidget* view)
{
    m_rootView = view;
    setAttribute(Qt::WA_PaintOnScreen, view->testAttribute(Qt::WA_PaintOnScreen));
    view->setParent(this);
    layout()->addWidget(view);
    view->show();
}

QPaintEngine* DeskWindow::paintEngine() const
{
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void DeskWindow::setHotRect(const QRectF& screenRect)
{
    if (screenRect == m_hotRect)
        return;
    m_hotRect = screenRect;
    applyInputShape();
}

QRectF DeskWindow::clickableRect() const
{
    if (m_hotRect.isEmpty())
        return {};
    return m_hotRect.adjusted(-hotMargin, -hotMargin, hotMargin, hotMargin);
}

void DeskWindow::setFrame(const QRect& screenRect)
{
    if (screenRect == geometry())
        return;
    setGeometry(screenRect);
    applyInputShape();
}

void DeskWindow::orderFront()
{
    if (!isVisible())
        mapWithoutShadow();
    raise();
}

void DeskWindow::mapWithoutShadow()
{
    // A compositing manager that draws shadows may meet the window configured before it
    // is mapped, take it for an opaque one and keep a shadow of its whole size: over a
    // window as large as the screen that dims the whole desktop (xcompmgr -c does so when
    // it sees the window early). A change of size once mapped makes it look again, so the
    // window is mapped a pixel narrower and given its frame right after.
    const QRect frame = geometry();
    if (frame.width() > 1)
        setGeometry(frame.adjusted(0, 0, -1, 0));
    show();
    setGeometry(frame);
}

void DeskWindow::orderOut()
{
    hide();
}

void DeskWindow::cancelPress()
{
    if (!m_rootView)
        return;
    const QPointF global = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, m_rootView->mapFromGlobal(global), global, Qt::RightButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_rootView, &release);
}

void DeskWindow::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped, when the window manager still reads its states.
    if (QWindow* window = windowHandle())
        markX11DeskWindow(*window);
    QWidget::showEvent(event);
    applyInputShape();
}

void DeskWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    applyInputShape();
}

void DeskWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyInputShape();
}

void DeskWindow::applyInputShape()
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    // Only the window's own area can take clicks, however far the pet's rectangle reaches.
    const QRectF local = clickableRect().translated(-geometry().topLeft()).intersected(QRectF(rect()));
    // Rounded outwards so a fractional edge still takes the click.
    const QRect shape = coveringPixels(local);
    setX11InputRect(*window, shape);
}

}
