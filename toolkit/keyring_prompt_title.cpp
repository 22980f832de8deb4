/*
 * Polls an X display from a background thread for untitled windows of one prompter and writes a
 * given title on them. The constructor starts the thread only when DISPLAY is set; the loop then
 * reads the root window's client list, filters by class and empty title, and sleeps between
 * passes. Destruction raises the stop flag and joins, so m_title outlives its use in the thread.
 */
#include "toolkit/keyring_prompt_title.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace pemmo {

namespace {

// The prompter of GNOME's keyring, the one that leaves its window untitled.
constexpr std::string_view prompterClass = "gcr-prompter";

struct Connection {
    xcb_connection_t* x = nullptr;
    ~Connection()
    {
        if (x)
            xcb_disconnect(x);
    }
};

xcb_atom_t atom(xcb_connection_t* x, std::string_view name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's bytes; empty when the window has none.
std::string property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 4-byte units, so at most 4096 bytes are read. A window that closed since
    // it was listed gives no reply, hence an empty text.
    const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, window, name, type, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8)
        return {};
    return { static_cast<const char*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) };
}

std::vector<xcb_window_t> clients(xcb_connection_t* x, xcb_window_t root, xcb_atom_t clientList)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(x, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes and a window id takes four: 12 bytes give 3 windows.
    return { windows, windows + xcb_get_property_value_length(reply.get()) / 4 };
}

}

KeyringPromptTitle::KeyringPromptTitle(std::string title)
    : m_title(std::move(title))
{
    if (std::getenv("DISPLAY"))
        m_thread = std::thread([this] { run(); });
}

KeyringPromptTitle::~KeyringPromptTitle()
{
    // Set before joining, or the loop would never end. The loop tests it once per pass, so
    // destruction can take a whole sleep of lookEveryMs.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void KeyringPromptTitle::run()
{
    // A connection of its own: the program's is busy on its own thread.
    int number = 0;
    Connection connection { xcb_connect(nullptr, &number) };
    xcb_connection_t* x = connection.x;
    if (!x || xcb_connection_has_error(x))
        return;
    // The prompt opens on the display name's screen, as the program's windows do.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    // For display :0.1 the number is 1, so one step reaches the second screen; the rem test keeps
    // the iterator from running past the last.
    for (int i = 0; i < number && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    if (!screen)
        return;
    const xcb_atom_t clientList = atom(x, "_NET_CLIENT_LIST");
    const xcb_atom_t wmName = atom(x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(x, "UTF8_STRING");
    while (!m_stop) {
        for (const xcb_window_t window : clients(x, screen->root, clientList)) {
            // WM_CLASS holds the instance and the class, each ended by a zero byte.
            const std::string windowClass = property(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            if (windowClass.substr(0, windowClass.find('\0')) != prompterClass)
                continue;
            // A title already there is kept, which also stops a window named on an earlier pass
            // from being written again.
            if (!property(x, window, wmName, utf8).empty() || !property(x, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).empty())
                continue;
            const auto length = static_cast<std::uint32_t>(m_title.size());
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, wmName, utf8, 8, length, m_title.data());
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length, m_title.data());
            // Requests are buffered; without the flush the title would wait for the next pass.
            xcb_flush(x);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(lookEveryMs));
    }
}

}
