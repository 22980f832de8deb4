#include "host/x11_box_moves.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

namespace pemmo {

X11BoxMoves::X11BoxMoves(xcb_connection_t* connection, std::uint32_t window)
    : m_connection(connection)
    , m_window(window)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

X11BoxMoves::~X11BoxMoves()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void X11BoxMoves::move(const QRect& box, Tell tell)
{
    const std::uint32_t values[] = { static_cast<std::uint32_t>(box.x()), static_cast<std::uint32_t>(box.y()),
        static_cast<std::uint32_t>(box.width()), static_cast<std::uint32_t>(box.height()) };
    const xcb_void_cookie_t sent = xcb_configure_window(m_connection, m_window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    if (tell == Tell::nobody)
        m_untold.sent(sent.sequence, box);
}

bool X11BoxMoves::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    return configure->window == m_window && configure->event == m_window
        && m_untold.cameOf(configure->sequence, QRect(configure->x, configure->y, configure->width, configure->height));
}

}
