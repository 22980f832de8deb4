/*
 * Opens a separate X connection, asks the input extension for raw motion on the root window and
 * turns what arrives into one signal per burst of movement. Control alternates between two
 * readers: the socket notifier waits for the first motion, then stays off while the caller polls
 * takeMotion, which turns it on again once a read finds no motion. Both drain the connection
 * through readMotion.
 */
#include "host/x11_pointer_motion.h"

#include "toolkit/x11_connection.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pemmo {

namespace {

// Raw events reach every client that asks for them from version 2.1 on, grabs or not.
constexpr std::uint16_t wantedMajor = 2;
constexpr std::uint16_t wantedMinor = 2;

bool selectRawMotion(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return false;
    xcb_input_xi_query_version_reply_t* version
        = xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, wantedMajor, wantedMinor), nullptr);
    // The reply is null when the request failed, and free accepts that.
    const bool hasVersion2 = version && version->major_version >= wantedMajor;
    free(version);
    if (!hasVersion2)
        return false;
    const xcb_window_t root = x11RootWindow(connection);
    if (root == XCB_WINDOW_NONE)
        return false;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask {};
    // The mask words follow the header directly in memory, and mask_len counts them in units of
    // four bytes, so 1 covers `bits`.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head));
    const bool selected = !error;
    free(error);
    return selected;
}

}

std::unique_ptr<X11PointerMotion> X11PointerMotion::open(QObject* parent)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !selectRawMotion(connection)) {
        // xcb_connect returns an object even when it fails, so it must be released here too.
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11PointerMotion>(new X11PointerMotion(connection, parent));
}

X11PointerMotion::X11PointerMotion(xcb_connection_t* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_readable(xcb_get_file_descriptor(connection), QSocketNotifier::Read)
{
    connect(&m_readable, &QSocketNotifier::activated, this, &X11PointerMotion::onReadable);
}

X11PointerMotion::~X11PointerMotion()
{
    // The notifier member outlives this body, so it must stop watching the descriptor before the
    // disconnect closes it.
    m_readable.setEnabled(false);
    xcb_disconnect(m_connection);
}

bool X11PointerMotion::readMotion()
{
    bool moved = false;
    // Reads until nothing is left, because the notifier watches the socket and cannot see events
    // that xcb already holds in memory.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & ~0x80) == XCB_GE_GENERIC
            && reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == XCB_INPUT_RAW_MOTION)
            moved = true;
        free(event);
    }
    // A lost server sends nothing more; waking on its closed socket would spin.
    if (xcb_connection_has_error(m_connection))
        m_readable.setEnabled(false);
    return moved;
}

void X11PointerMotion::onReadable()
{
    if (!readMotion())
        return;
    // The reader takes over until the pointer rests.
    m_readable.setEnabled(false);
    emit moved();
}

bool X11PointerMotion::takeMotion()
{
    if (readMotion())
        return true;
    // Turned on only after an empty read, so motion already reported does not wake the program
    // again.
    if (!xcb_connection_has_error(m_connection))
        m_readable.setEnabled(true);
    return false;
}

}
