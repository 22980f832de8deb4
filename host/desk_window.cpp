#include "host/desk_window.h"

#include "host/x11_box_moves.h"
#include "host/x11_input_shape.h"
#include "toolkit/pixel_rect.h"
#include "toolkit/x11_connection.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <span>

namespace pemmo {

namespace {

// How far from the screen's origin a shape is placed at most, pixels: a damaged rectangle
// of any size places it within int's reach.
constexpr double pixelReach = 1 << 28;

// The rectangles as one region. The grown rows of a pet's shape overlap the rows above
// them, which a region takes in at a cost of its size each: joined in halves, as a merge
// sort does, a shape of n rows costs n log n rather than n squared.
QRegion unitedRegion(std::span<const QRect> rects)
{
    if (rects.size() <= 1)
        return rects.empty() ? QRegion() : QRegion(rects.front());
    const std::size_t half = rects.size() / 2;
    return unitedRegion(rects.first(half)) | unitedRegion(rects.subspan(half));
}

}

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
    m_shapeDue.setSingleShot(true);
    m_shapeDue.setInterval(shapeWaitsMs);
    connect(&m_shapeDue, &QTimer::timeout, this, [this] { applyInputShape(); });
}

DeskWindow::~DeskWindow() = default;

void DeskWindow::setRootView(QWidget* view)
{
    m_rootView = view;
    setAttribute(Qt::WA_PaintOnScreen, view->testAttribute(Qt::WA_PaintOnScreen));
    view->setParent(this);
    fitRootView();
    view->show();
}

QPaintEngine* DeskWindow::paintEngine() const
{
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void DeskWindow::setHotRect(const QRectF& screenRect, std::vector<QRectF> shape)
{
    if (screenRect == m_hotRect && shape == m_hotShape)
        return;
    m_hotRect = screenRect;
    if (shape != m_hotShape) {
        m_hotShape = std::move(shape);
        std::vector<QRect> parts;
        parts.reserve(m_hotShape.size());
        // A pixel more to the right and below holds the shape however far into its first
        // pixel the rectangle starts.
        for (const QRectF& part : m_hotShape)
            parts.push_back(coveringPixels(part.adjusted(-hotMargin, -hotMargin, hotMargin + 1, hotMargin + 1)));
        m_shapePixels = unitedRegion(parts);
    }
    // The pet tells of its rectangle right after the frame that moved it, and the next frame
    // soon follows while it travels: the shape goes with that frame's flush, not one of its own.
    if (m_moves) {
        if (m_inputKnown && inputShape() == m_inputApplied)
            m_shapeDue.stop();
        else if (!m_shapeDue.isActive())
            m_shapeDue.start();
        return;
    }
    applyInputShape();
}

QRegion DeskWindow::clickable() const
{
    if (m_hotRect.isEmpty())
        return {};
    // Rounded outwards so a fractional edge still takes the click, and kept to the window's
    // reach however far the pet's rectangle reaches.
    const QRectF reach = QRectF(frame()).adjusted(-hotMargin, -hotMargin, hotMargin, hotMargin);
    if (m_hotShape.empty())
        return coveringPixels(m_hotRect.adjusted(-hotMargin, -hotMargin, hotMargin, hotMargin).intersected(reach));
    const QPoint from(static_cast<int>(std::floor(std::clamp(m_hotRect.x(), -pixelReach, pixelReach))),
        static_cast<int>(std::floor(std::clamp(m_hotRect.y(), -pixelReach, pixelReach))));
    return m_shapePixels.translated(from) & coveringPixels(reach);
}

void DeskWindow::setFrame(const QRect& screenRect)
{
    const bool moved = screenRect != m_stage;
    m_stage = screenRect;
    if (m_stageChanged) {
        // The window stays clear where it is until the view shows a box of the stage.
        if (!m_shown)
            setGeometry(QRect(screenRect.topLeft(), QSize(1, 1)));
        fitRootView();
        if (moved)
            m_stageChanged();
        return;
    }
    if (screenRect == geometry())
        return;
    setGeometry(screenRect);
    applyInputShape();
}

void DeskWindow::setStageListener(std::function<void()> changed)
{
    m_stageChanged = std::move(changed);
    fitRootView();
}

void DeskWindow::fitRootView()
{
    if (!m_rootView)
        return;
    // A view that shows a box of the stage is as large as the stage, its top-left at the
    // window's, however the window is sized: its own window (when it has one) is never sized
    // again, so nothing of it is lost or waits for Qt to size it while the window grows.
    m_rootView->setGeometry(m_stageChanged ? QRect(QPoint(0, 0), m_stage.size()) : rect());
}

void DeskWindow::showBox(const QRect& box)
{
    const qreal ratio = devicePixelRatioF();
    const QRect shown(QPoint(qRound(m_stage.x() * ratio), qRound(m_stage.y() * ratio)) + box.topLeft(), box.size());
    if (shown.isEmpty() || shown == m_shown)
        return;
    m_shown = shown;
    xcb_connection_t* connection = qtX11Connection();
    QWindow* window = windowHandle();
    if (!connection || !window || !window->handle()) {
        setGeometry(frame());
        return;
    }
    // Straight to the server, with the frame's pixels: Qt's own way would send the size
    // hints again and flush on its own. Qt hears of the first box on each stage, which may
    // lie on another screen, and of none after it: the window's frame is the box.
    const auto id = static_cast<std::uint32_t>(window->winId());
    if (!m_moves || m_moves->window() != id)
        m_moves = std::make_unique<X11BoxMoves>(connection, id);
    m_moves->move(shown, m_toldStage == m_stage ? X11BoxMoves::Tell::nobody : X11BoxMoves::Tell::qt);
    m_toldStage = m_stage;
    applyInputShape(X11Send::queued);
}

void DeskWindow::frameSending()
{
    if (m_shapeDue.isActive())
        applyInputShape(X11Send::queued);
}

QRect DeskWindow::frame() const
{
    if (!m_shown)
        return geometry();
    const qreal ratio = devicePixelRatioF();
    return QRectF(m_shown->x() / ratio, m_shown->y() / ratio, m_shown->width() / ratio, m_shown->height() / ratio)
        .toAlignedRect();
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
    const QRect frame = this->frame();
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
    m_inputKnown = false;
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
    if (!m_stageChanged)
        fitRootView();
    applyInputShape();
}

QRegion DeskWindow::inputShape() const
{
    // Only the window's own area can take clicks.
    const QRect frame = this->frame();
    return clickable().translated(-frame.topLeft()) & QRect(QPoint(0, 0), frame.size());
}

void DeskWindow::applyInputShape(X11Send send)
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    m_shapeDue.stop();
    const QRegion shape = inputShape();
    if (m_inputKnown && shape == m_inputApplied)
        return;
    if (setX11InputShape(*window, shape, send)) {
        m_inputApplied = shape;
        m_inputKnown = true;
    }
}

}
