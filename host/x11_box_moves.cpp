#include "host/x11_box_moves.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace pemmo {

X11BoxMoves::X11BoxMoves(xcb_connection_t* connection, std::uint32_t window)
    : m_connection(connection)
    , m_window(window)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    if (attributes)
        m_events = attributes->your_event_mask;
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
    // The server carries out requests sent together one after the other (another client's
    // comes between them only where a time slice ends), so what the window stops telling
    // this connection for a moment is, all but always, only its own move. A window manager
    // that redirects the move sends its own word, which the filter meets.
    const bool hushed = tell == Tell::nobody && m_events && (*m_events & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (hushed) {
        const std::uint32_t quiet = *m_events & ~std::uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &quiet);
    }
    const xcb_void_cookie_t sent = xcb_configure_window(m_connection, m_window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    if (hushed)
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &*m_events);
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
