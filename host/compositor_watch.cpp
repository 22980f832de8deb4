/*
 * Finds the compositor by asking who owns an X selection, once at construction and again when
 * XFixes reports a change. The constructor sets up the watch and nativeEventFilter() picks those
 * events out of Qt's stream; both lead to check(), which emits compositingChanged() only when the
 * answer differs from the last. Without an X connection or an atom, isCompositing() stays true.
 */
#include "host/compositor_watch.h"

#include "toolkit/x11_connection.h"

#include <QGuiApplication>
#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace pemmo {

CompositorWatch::CompositorWatch(QObject* parent)
    : QObject(parent)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    const int number = x11DefaultScreenNumber(connection);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
    // The 0 has the server create the atom if it does not exist, so there is a selection to watch
    // before any compositor has run. On screen 0 the name is _NET_WM_CM_S0.
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom)
        return;
    m_selection = atom->atom;
    free(atom);

    // XFixes tells of every change of the selection's owner; without it the first
    // answer stands for the whole run.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const xcb_screen_t* screen = x11DefaultScreen(connection);
    if (xfixes && xfixes->present && screen) {
        // XFixes requires a client to state its version before its other requests; the reply
        // itself is not needed.
        xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
        free(version);
        m_xfixesEvent = xfixes->first_event;
        // A destroyed window and a closed client are asked for too, so a compositor that crashes
        // is noticed.
        xcb_xfixes_select_selection_input(connection, screen->root, m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Comes after the subscription, so a change in between is not missed. A signal emitted here
    // comes before anyone can connect, so a new user has to read isCompositing() first.
    check();
}

CompositorWatch::~CompositorWatch()
{
    if (m_xfixesEvent != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_xfixesEvent == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; it is masked off before comparing.
    if ((event->response_type & ~0x80) == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == m_selection)
            check();
    }
    return false;
}

void CompositorWatch::check()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || m_selection == 0)
        return;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr);
    const bool compositing = owner && owner->owner != XCB_NONE;
    free(owner);
    if (compositing == m_compositing)
        return;
    m_compositing = compositing;
    emit compositingChanged(compositing);
}

}
