/*
 * Flows items into lines with one routine, arrange(), that both measures and places, so the height
 * reported for a width agrees with the positions given later. The layout owns its items until
 * takeAt() hands one to the caller. The destructor deletes only the items, while clear() deletes
 * their widgets as well.
 */
#include "pet/ui/wrap_layout.h"

#include <QWidget>

namespace pemmo {

WrapLayout::WrapLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    // The null past the end is what stops the loops in the destructor and in clear().
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void WrapLayout::clear()
{
    while (QLayoutItem* item = takeAt(0)) {
        // Deletion waits for the event loop, so a widget may still be handling an event of its own
        // when it is cleared.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    invalidate();
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const
{
    // Large enough for the largest single item; the height of several lines comes from
    // heightForWidth() instead.
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const
{
    return minimumSize();
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        // Items of hidden widgets take neither room nor a gap.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a line stays even when it is too wide, as wrapping it would only leave
        // an empty line. QRect::right() is one less than the true edge, hence the + 1: in 100
        // pixels, two items of 46 with a gap of 8 end at exactly 100 and share a line.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The top margin is already in y, so only the bottom one is added.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}
