/*
 * Runs apply() once at construction and again on each compositing change, clearing the window's X
 * bounding shape when compositing is on and then telling the callback whether the view is to shape
 * the window.
 */
#include "host/desk_shape.h"

#include "toolkit/x11_bounding_shape.h"
#include "toolkit/x11_connection.h"

#include <QWindow>

namespace pemmo {

DeskShape::DeskShape(QWidget& window, std::function<void(bool shaped)> shape, QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_shape(std::move(shape))
{
    connect(&m_watch, &CompositorWatch::compositingChanged, this, &DeskShape::apply);
    apply();
}

void DeskShape::apply()
{
    const bool shaped = !m_watch.isCompositing();
    if (!shaped) {
        // The window shows whole again before the view stops shaping it.
        QWindow* window = m_window ? m_window->windowHandle() : nullptr;
        xcb_connection_t* connection = qtX11Connection();
        if (window && connection) {
            clearX11BoundingShape(connection, static_cast<std::uint32_t>(window->winId()));
            // xcb only queues the request, so the flush sends it before the callback runs.
            xcb_flush(connection);
        }
    }
    if (m_shape)
        m_shape(shaped);
}

}
