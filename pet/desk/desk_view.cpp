#include "pet/desk/desk_view.h"

#include "pet/desk/desk_pet.h"
#include "toolkit/pool_painting.h"
#include "toolkit/x11_window_picture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

namespace pemmo {

DeskView::DeskView(const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_picture(clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (X11WindowPicture::isAvailable()) {
        m_onScreen = true;
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
    }
    m_tapTimer.setSingleShot(true);
    m_tapTimer.setInterval(tapDownMs);
    connect(&m_tapTimer, &QTimer::timeout, this, &DeskView::tapDown);
}

DeskView::~DeskView() = default;

QPaintEngine* DeskView::paintEngine() const
{
    return m_onScreen ? nullptr : QWidget::paintEngine();
}

void DeskView::showPet(DeskPet* pet)
{
    if (m_pet)
        disconnect(m_pet, nullptr, this, nullptr);
    // A press belongs to the pet it began on: a new pet (another style) is not in the
    // hand that held the old one, and the rest of that press leaves it alone.
    if (pet != m_pet) {
        m_tapTimer.stop();
        m_press.reset();
    }
    m_pet = pet;
    if (!pet) {
        m_picture = DeskPicture(m_clock);
        update();
        return;
    }
    connect(pet, &DeskPet::repaintNeeded, this, &DeskView::render);
    pet->setViewSize(QSizeF(size()));
    tellDisplay();
    render(rect());
}

QRegion DeskView::coverage()
{
    return m_picture.covered();
}

void DeskView::render(const QRect& area)
{
    if (!m_pet)
        return;
    // A new size or pixel ratio starts a blank picture: all of it is painted.
    const bool fresh = m_picture.setView(size(), devicePixelRatioF());
    const QRect changed = m_pet->paintOn(m_picture, m_canvas, fresh ? rect() : area);
    if (!changed.isEmpty())
        update(changed);
}

void DeskView::paintEvent(QPaintEvent* event)
{
    if (m_onScreen) {
        showOnWindow(event->region());
    } else {
        QPainter painter(this);
        for (const QRect& area : event->region())
            m_picture.show(painter, area);
    }
    if (m_pet && !m_hasShownPet) {
        m_hasShownPet = true;
        emit petShown();
    }
}

void DeskView::showOnWindow(const QRegion& areas)
{
    // Qt makes the window anew when the view moves to another window.
    const auto window = static_cast<std::uint32_t>(winId());
    if (!m_window || m_window->window() != window)
        m_window = X11WindowPicture::forWindow(window);
    if (!m_window) {
        qWarning("desk: the window does not take the picture's pixels as they are; Qt paints it");
        m_onScreen = false;
        // The views around it paint on screen as it did, and now need Qt's backing store too.
        for (QWidget* widget = this; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            widget->setAttribute(Qt::WA_PaintOnScreen, false);
        update();
        return;
    }
    const QRect& extent = m_picture.extent();
    for (const QRect& area : areas) {
        const QRect pixels = PoolPainting::devicePixels(area, devicePixelRatioF());
        const QRect drawn = pixels & extent;
        // Beyond the picture the window is clear: the server clears an exposed area, but
        // not what it had there before the window's first frame.
        for (const QRect& bare : QRegion(pixels).subtracted(QRegion(drawn)))
            m_window->clear(bare);
        if (!drawn.isEmpty())
            m_window->show(m_picture.picture(), drawn.translated(-extent.topLeft()), drawn.topLeft());
    }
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
    tellDisplay();
}

namespace {

// The event's own time, when the platform gives one.
std::optional<std::int64_t> stampOf(const QMouseEvent& event)
{
    return event.timestamp() != 0 ? std::optional<std::int64_t>(static_cast<std::int64_t>(event.timestamp()))
                                  : std::nullopt;
}

}

void DeskView::mousePressEvent(QMouseEvent* event)
{
    // The window takes clicks only over the pet, so a press here is on it.
    if (!m_pet) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_pet->openMenu();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_press = Press { .at = event->position(), .stampMs = stampOf(*event), .onBubble = m_pet->popsDreamBubble(event->position()) };
        if (!m_press->onBubble)
            m_tapTimer.start();
    }
}

void DeskView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pet || !m_press || m_press->onBubble || !(event->buttons() & Qt::LeftButton))
        return;
    if (m_press->dragging) {
        m_pet->panUpdate(event->position(), stampOf(*event));
        return;
    }
    const QPointF moved = event->position() - m_press->at;
    if (moved.manhattanLength() <= QGuiApplication::styleHints()->startDragDistance())
        return;
    // The drag holds the pet where the press took it, and then catches up with the pointer.
    m_tapTimer.stop();
    m_press->dragging = true;
    m_pet->panStart(m_press->at, m_press->stampMs);
    m_pet->panUpdate(event->position(), stampOf(*event));
}

void DeskView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_tapTimer.stop();
    const Press press = *std::exchange(m_press, std::nullopt);
    if (!m_pet)
        return;
    if (press.onBubble) {
        const QPointF moved = event->position() - press.at;
        if (moved.manhattanLength() <= QGuiApplication::styleHints()->startDragDistance())
            m_pet->popDreamBubble();
        return;
    }
    if (press.dragging) {
        m_pet->panEnd();
        return;
    }
    if (!press.tapped)
        m_pet->tapDown(press.at);
    m_pet->tapUp();
}

void DeskView::tapDown()
{
    if (!m_pet || !m_press || m_press->dragging || m_press->tapped)
        return;
    m_press->tapped = true;
    m_pet->tapDown(m_press->at);
}

void DeskView::tellDisplay()
{
    if (!m_pet)
        return;
    if (const QScreen* screen = this->screen())
        m_pet->setRefreshHz(screen->refreshRate());
    m_pet->setPixelRatio(devicePixelRatioF());
}

}
