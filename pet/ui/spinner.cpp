/*
 * Draws an arc of 270 degrees whose start follows the elapsed time, one turn in 1100 ms. The clock
 * starts once and alone decides the angle; the timer merely asks for repaints, and runs only
 * between the show and hide events. A late tick therefore makes the arc jump ahead, not turn
 * slower.
 */
#include "pet/ui/spinner.h"

#include <QPainter>
#include <QPen>

namespace pemmo {

namespace {

constexpr int tickMs = 33;
constexpr double turnMs = 1100.0;
constexpr double arcDegrees = 270.0;
constexpr double strokeShare = 0.11;

}

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ticker.setInterval(tickMs);
    connect(&m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void Spinner::paint(QPainter& painter, const QRectF& box, qint64 elapsedMs, const QColor& colour)
{
    const double side = std::min(box.width(), box.height());
    const double stroke = std::max(2.0, side * strokeShare);
    // A pen is centred on its path, so the ring is inset by half a stroke to stay inside the box:
    // a side of 36 gives a stroke of 3.96 and a ring 32.04 wide.
    const QRectF ring(box.center().x() - side / 2 + stroke / 2, box.center().y() - side / 2 + stroke / 2,
        side - stroke, side - stroke);
    // At 1375 ms the remainder is 275, a quarter turn, and the arc starts at -1440 sixteenths.
    const double turn = std::fmod(static_cast<double>(elapsedMs), turnMs) / turnMs;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt's angles run counter-clockwise in sixteenths of a degree; the arc turns clockwise.
    painter.drawArc(ring, static_cast<int>(-turn * 360.0 * 16), static_cast<int>(arcDegrees * 16));
    painter.restore();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_clock.elapsed(), palette().color(QPalette::Highlight));
}

void Spinner::showEvent(QShowEvent* event)
{
    m_ticker.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_ticker.stop();
    QWidget::hideEvent(event);
}

}
