#include "pet/desk/desk_view.h"

#include "pet/desk/desk_pet.h"
#include "pet/desk/painting/desk_pictures.h"
#include "toolkit/picture_frame.h"
#include "toolkit/pool_painting.h"
#include "toolkit/stage_window.h"
#include "toolkit/x11_render_pictures.h"
#include "toolkit/x11_shown_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>

namespace pemmo {

namespace {

QRect devicePixelsOf(const QRect& points, double ratio)
{
    return PoolPainting::devicePixels(points, ratio);
}

}

DeskView::DeskView(const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_picture(clock)
    , m_fit(clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (X11ShownWindow::isAvailable()) {
        m_onScreen = true;
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        m_kept = X11RenderPictures::open();
        if (m_kept) {
            m_pictures = std::make_unique<DeskPictures>(*m_kept);
            m_pictures->keepCovered(m_shaped);
            m_pictures->fadeByShape(m_shaped);
            m_frame = std::make_unique<PictureFrame>(*m_kept);
        } else if (qEnvironmentVariableIsSet(X11RenderPictures::drawnVariable)) {
            qInfo("desk: %s is set: the pet is painted on the client and its pixels sent", X11RenderPictures::drawnVariable);
        } else {
            qInfo("desk: the X server keeps no pictures for the pet (no RENDER extension): it is painted on the client and "
                  "its pixels sent");
        }
    }
    m_tapTimer.setSingleShot(true);
    m_tapTimer.setInterval(tapDownMs);
    connect(&m_tapTimer, &QTimer::timeout, this, &DeskView::tapDown);
}

DeskView::~DeskView()
{
    // The pictures are given up on the connection before the connection's own owner goes.
    m_pictures.reset();
}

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
        if (m_pictures)
            m_pictures->forget();
        m_laid.clear();
        // Cleared only where the window still stands: a view whose window is being torn
        // down must not have it made again.
        if (m_window && m_framedOn != 0 && internalWinId() == m_window->id()) {
            const QRect whole(QPoint(0, 0), m_box.size());
            if (m_frame) {
                m_window->showFrame(m_frame->show(m_laid, whole));
            } else {
                m_window->clear(whole);
                m_window->showFrame(std::span(&whole, 1));
            }
            m_window->flush();
        }
        update();
        return;
    }
    connect(pet, &DeskPet::repaintNeeded, this, &DeskView::repaint);
    pet->setViewSize(QSizeF(stageSize()));
    tellDisplay();
    render(QRect(QPoint(0, 0), stageSize()));
}

void DeskView::setStageWindow(StageWindow* window)
{
    m_stage = window;
    if (window)
        window->setStageListener([this] { stageChanged(); });
    stageChanged();
}

void DeskView::stageChanged()
{
    // The box is shown anew on the new stage, even where it lies in the same place of it.
    m_fit.reset();
    m_box = QRect();
    tellDisplay();
    if (!m_pet)
        return;
    m_pet->setViewSize(QSizeF(stageSize()));
    // A stage of the same size elsewhere asks the pet for nothing, but the window must move.
    render(QRect(QPoint(0, 0), stageSize()));
}

void DeskView::setShaped(bool shaped)
{
    if (shaped == m_shaped)
        return;
    m_shaped = shaped;
    if (m_pictures) {
        m_pictures->keepCovered(shaped);
        m_pictures->fadeByShape(shaped);
    }
    // Unshaped, the window was shown whole again by whoever saw the compositing manager.
    m_shape.reset();
    if (m_frame)
        m_frame->forget();
    if (m_pet)
        render(QRect(QPoint(0, 0), stageSize()));
}

QSize DeskView::stageSize() const
{
    if (m_stage && !m_stage->stage().isEmpty())
        return m_stage->stage().size();
    return size();
}

ShownWindow* DeskView::shownWindow()
{
    if (!m_onScreen)
        return nullptr;
    // Qt makes the window anew when the view moves to another window. Painting on screen,
    // the view has a window of its own, at its top-level's top-left.
    const auto id = static_cast<std::uint32_t>(winId());
    if (m_window && m_window->id() == id)
        return m_window.get();
    std::unique_ptr<X11ShownWindow> window = X11ShownWindow::forWindow(id, static_cast<std::uint32_t>(QWidget::window()->winId()));
    m_visual = window ? window->visual() : 0;
    m_window = std::move(window);
    m_framedOn = 0;
    m_shape.reset();
    if (m_kept && !(m_window && m_kept->takes(m_visual))) {
        qWarning("desk: the window takes no kept pictures; the pet is painted on the client");
        m_frame.reset();
        m_pictures.reset();
        m_kept.reset();
    }
    if (!m_window) {
        qWarning("desk: the window does not take the picture's pixels as they are; Qt paints it");
        m_onScreen = false;
        // The views around it paint on screen as it did, and now need Qt's backing store too.
        for (QWidget* widget = this; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
            widget->setAttribute(Qt::WA_PaintOnScreen, false);
        update();
    }
    return m_window.get();
}

void DeskView::repaint(const QRect& area, MoreAreas more)
{
    // Composed, the pet is laid whole as it stands: the frame's last area shows all of it.
    if (more == MoreAreas::yes && m_pictures)
        return;
    render(area);
}

void DeskView::render(const QRect& area)
{
    if (!m_pet)
        return;
    // Looking at the window may find it takes no kept pictures.
    ShownWindow* shown = shownWindow();
    if (shown && m_pictures)
        renderComposed();
    else
        renderDrawn(area);
}

bool DeskView::place(const QRect& box)
{
    if (box == m_box)
        return false;
    m_box = box;
    if (m_stage)
        m_stage->showBox(box);
    return true;
}

void DeskView::renderComposed()
{
    const double ratio = m_ratio;
    m_pet->layPictures(*m_pictures, ratio);
    const QRect stage(QPoint(0, 0), devicePixelsOf(QRect(QPoint(0, 0), stageSize()), ratio).size());
    const QRect box = m_stage ? m_fit.fit(m_pictures->bounds(), m_pictures->petAt(), stage) : stage;
    m_laid.clear();
    for (const KeptPictures::Laid& laid : m_pictures->laid())
        m_laid.push_back(laid.moved(-box.topLeft()));
    keepFrameFor(box.size());
    if (box != m_box || !std::ranges::equal(m_laid, m_frame->shown())) {
        // The frame is laid where the window keeps it before the window moves or takes its
        // new shape: whatever either uncovers, the X server fills from it.
        const std::span<const QRect> composed = m_frame->show(m_laid, QRect(QPoint(0, 0), box.size()));
        place(box);
        reshape(shapeFor(m_shaped ? m_pictures->covered() : QRegion(), box));
        m_window->showFrame(composed);
    }
    finishFrame();
}

void DeskView::keepFrameFor(QSize size)
{
    const std::uint32_t drawable = m_window->frameFor(size);
    if (drawable == m_framedOn)
        return;
    m_framedOn = drawable;
    // The first frame on a window's drawable is composed whole; a later one holds the frame
    // laid before it, and is composed whole as well rather than trusted.
    if (m_frame) {
        m_kept->aimAt(drawable, m_visual);
        m_frame->forget();
    }
}

void DeskView::renderDrawn(const QRect& area)
{
    const double ratio = m_ratio;
    const QSize stage = stageSize();
    // A new size or pixel ratio starts a blank picture: all of it is painted.
    const bool fresh = m_picture.setView(stage, ratio);
    const QRect changed = m_pet->paintOn(m_picture, m_canvas, fresh ? QRect(QPoint(0, 0), stage) : area);
    const QRect stagePixels(QPoint(0, 0), devicePixelsOf(QRect(QPoint(0, 0), stage), ratio).size());
    const QPointF pet = m_pet->petTopLeft() * ratio;
    const QRect box = m_stage ? m_fit.fit(m_picture.inked(), pet.toPoint(), stagePixels) : stagePixels;
    if (!m_onScreen || !m_window) {
        const bool moved = place(box) || fresh;
        if (moved)
            update();
        else if (!changed.isEmpty())
            update(changed.translated(-(QPointF(m_box.topLeft()) / ratio).toPoint()));
        return;
    }
    const std::uint32_t framedOn = m_framedOn;
    keepFrameFor(box.size());
    const QRect whole(QPoint(0, 0), box.size());
    const bool anew = box != m_box || fresh || m_framedOn != framedOn;
    const QRegion areas = anew ? QRegion(whole) : QRegion(devicePixelsOf(changed, ratio).translated(-box.topLeft())) & whole;
    sendDrawn(areas, box.topLeft());
    place(box);
    reshape(shapeFor(m_shaped ? m_picture.covered() : QRegion(), box));
    m_window->showFrame(std::span(areas.begin(), areas.end()));
    finishFrame();
}

void DeskView::sendDrawn(const QRegion& areas, QPoint boxAt)
{
    const QRect& extent = m_picture.extent();
    for (const QRect& area : areas) {
        const QRect pixels = area.translated(boxAt);
        const QRect drawn = pixels & extent;
        // Beyond the picture the window is clear.
        for (const QRect& bare : QRegion(pixels).subtracted(QRegion(drawn)))
            m_window->clear(bare.translated(-boxAt));
        if (!drawn.isEmpty())
            m_window->show(m_picture.picture(), drawn.translated(-extent.topLeft()), drawn.topLeft() - boxAt);
    }
}

std::optional<QRegion> DeskView::shapeFor(const QRegion& covered, const QRect& box) const
{
    if (!m_shaped)
        return std::nullopt;
    return covered.translated(-box.topLeft()) & QRect(QPoint(0, 0), box.size());
}

void DeskView::reshape(const std::optional<QRegion>& shape)
{
    if (shape == m_shape)
        return;
    m_window->shape(shape);
    m_shape = shape;
}

void DeskView::finishFrame()
{
    if (m_stage)
        m_stage->frameSending();
    m_window->flush();
    shownOnce();
}

void DeskView::shownOnce()
{
    if (m_pet && !m_hasShownPet && isVisible()) {
        m_hasShownPet = true;
        emit petShown();
    }
}

QImage DeskView::shown() const
{
    const QImage stage = m_picture.window();
    return stage.copy(m_box.isEmpty() ? stage.rect() : m_box);
}

void DeskView::paintEvent(QPaintEvent* event)
{
    const double ratio = devicePixelRatioF();
    // On screen the X server fills what it exposes from the frame the window keeps.
    if (!(m_onScreen && shownWindow())) {
        QPainter painter(this);
        const QPointF box = QPointF(m_box.topLeft()) / ratio;
        painter.translate(-box);
        for (const QRect& area : event->region())
            m_picture.show(painter, area.translated(box.toPoint()));
    }
    if (m_pet && !m_box.isEmpty())
        shownOnce();
}

void DeskView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On a stage window the view is as large as the box it shows, not the stage.
    if (m_pet && !m_stage)
        m_pet->setViewSize(QSizeF(size()));
}

void DeskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tellDisplay();
}

bool DeskView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Sent down from the window when it moved to another screen.
    if (event->type() == QEvent::ScreenChangeInternal)
        tellDisplay();
    return handled;
}

QPointF DeskView::stagePoint(const QMouseEvent& event) const
{
    // Where the screen puts it: the window may have moved since the event was made.
    if (m_stage && !m_stage->stage().isEmpty())
        return event.globalPosition() - QPointF(m_stage->stage().topLeft());
    return event.position();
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
        const QPointF at = stagePoint(*event);
        m_press = Press { .at = at, .stampMs = stampOf(*event), .onBubble = m_pet->popsDreamBubble(at) };
        if (!m_press->onBubble)
            m_tapTimer.start();
    }
}

void DeskView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pet || !m_press || m_press->onBubble || !(event->buttons() & Qt::LeftButton))
        return;
    if (m_press->dragging) {
        m_pet->panUpdate(stagePoint(*event), stampOf(*event));
        return;
    }
    const QPointF moved = stagePoint(*event) - m_press->at;
    if (moved.manhattanLength() <= QGuiApplication::styleHints()->startDragDistance())
        return;
    // The drag holds the pet where the press took it, and then catches up with the pointer.
    m_tapTimer.stop();
    m_press->dragging = true;
    m_pet->panStart(m_press->at, m_press->stampMs);
    m_pet->panUpdate(stagePoint(*event), stampOf(*event));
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
        const QPointF moved = stagePoint(*event) - press.at;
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
    m_ratio = devicePixelRatioF();
    if (!m_pet)
        return;
    if (const QScreen* screen = this->screen())
        m_pet->setRefreshHz(screen->refreshRate());
    m_pet->setPixelRatio(m_ratio);
}

}
