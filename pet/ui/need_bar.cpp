/*
 * Draws a name above a rounded track and fills the track in proportion to a value held between 0
 * and 1. Setting the value also rewrites the accessible name and schedules a repaint, so painting
 * only reads what is stored.
 */
#include "pet/ui/need_bar.h"

#include "toolkit/numbers.h"

#include <QPainter>

#include <cmath>

namespace pemmo {

namespace {

const QColor track(0xff, 0xff, 0xff, 0xb0);
const QColor fill(0x6d, 0xbe, 0x6a);
const QColor low(0xe8, 0x8a, 0x5a);
const QColor ink(0x2b, 0x2f, 0x3a);
constexpr double barHeight = 10.0;
constexpr double lowValue = 0.3;

}

NeedBar::NeedBar(QString name, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
{
    setValue(0.0);
}

void NeedBar::setValue(double value)
{
    // NaN and infinities become 0, because the percentage below is cast to int and needs a finite
    // number; 1.7 is held at 1.0.
    m_value = std::isfinite(value) ? clampTo(value, 0.0, 1.0) : 0.0;
    setAccessibleName(m_name + QStringLiteral(" %1 percent").arg(static_cast<int>(roundHalfAway(100.0 * m_value))));
    update();
}

void NeedBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPixelSize(12);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(ink);
    const QRectF label(0, 0, width(), height() - barHeight - 4);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignBottom, m_name);
    const QRectF bar(0, height() - barHeight, width(), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
    if (m_value > 0) {
        painter.setBrush(m_value < lowValue ? low : fill);
        // The fill is never narrower than it is high, so that its round ends keep their shape: at
        // a width of 110, a value of 0.02 asks for 2.2 pixels and gets 10.
        painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(std::max(barHeight, bar.width() * m_value), barHeight)),
            barHeight / 2, barHeight / 2);
    }
}

}
