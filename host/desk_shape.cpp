#include "host/desk_shape.h"

#include "host/x11_bounding_shape.h"

#include <QWindow>

namespace pemmo {

DeskShape::DeskShape(QWidget& window, std::function<QRegion()> coverage, QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_coverage(std::move(coverage))
{
    connect(&m_watch, &CompositorWatch::compositingChanged, this, &DeskShape::apply);
    apply();
}

void DeskShape::coverageChanged()
{
    if (!m_watch.isCompositing())
        apply();
}

void DeskShape::apply()
{
    QWindow* window = m_window ? m_window->windowHandle() : nullptr;
    if (!window)
        return;
    if (m_watch.isCompositing()) {
        if (m_shaped && clearX11BoundingShape(*window))
            m_shaped = false;
        return;
    }
    const QRegion region = m_coverage ? m_coverage() : QRegion();
    if (m_shaped && region == m_applied)
        return;
    if (setX11BoundingRegion(*window, region)) {
        m_applied = region;
        m_shaped = true;
    }
}

}
