/*
 * Scatters soap bubbles around brush touches and draws them from their age alone. A bubble is
 * fixed when added; paint() works out its rise, growth and fading from the time given, and age()
 * removes the old ones.
 */
#include "pet/panels/brush_bubbles.h"

#include "pet/panels/room_items.h"

#include <QPainter>

#include <algorithm>

namespace pemmo {

namespace {

constexpr double scatter = 10.0;
constexpr double smallest = 6.0;
constexpr double sizeRange = 10.0;
constexpr double rise = 40.0;
constexpr double ringOpacity = 0.7;
constexpr double shineOpacity = 0.8;
const QColor ringColour(0xe8, 0xf4, 0xff);

}

void BrushBubbles::add(QPointF touch, std::int64_t nowMs, Rolls rolls)
{
    if (m_bubbles.size() >= room::maxBubbles)
        return;
    // A roll of 0.5 means no shift and 0 means 10 to the left or up; radii run from 6 to just
    // under 16.
    m_bubbles.push_back(Bubble { touch + QPointF((rolls.dx * 2 - 1) * scatter, (rolls.dy * 2 - 1) * scatter), nowMs,
        smallest + sizeRange * rolls.size });
}

void BrushBubbles::age(std::int64_t nowMs)
{
    std::erase_if(m_bubbles, [nowMs](const Bubble& b) { return nowMs - b.bornMs > room::bubbleLifeMs; });
}

void BrushBubbles::paint(QPainter& painter, std::int64_t nowMs) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Bubble& b : m_bubbles) {
        const double e = static_cast<double>(nowMs - b.bornMs) / room::bubbleLifeMs;
        if (e < 0 || e > 1)
            continue;
        // Halfway through its life a bubble of radius 10 is drawn at 9, 20 higher, with ring
        // opacity 0.35.
        const double r = b.radius * (0.6 + 0.6 * e);
        const QPointF centre = b.at - QPointF(0, rise * e);
        painter.setOpacity(ringOpacity * (1 - e));
        painter.setPen(QPen(ringColour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, r, r);
        painter.setOpacity(shineOpacity * (1 - e));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double shine = 0.18 * r;
        painter.drawEllipse(centre + QPointF(-0.3 * r, -0.3 * r), shine, shine);
    }
    painter.restore();
}

}
