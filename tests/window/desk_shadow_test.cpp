#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"

#include <QColor>
#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

// A desktop of one plain colour on a display, and pictures of what the screen shows.
class Desktop {
public:
    explicit Desktop(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
    ~Desktop() { xcb_disconnect(m_connection); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    [[nodiscard]] bool isOpen() const { return m_screen != nullptr; }

    // Paints the root window in `colour` and names that picture as the desktop's
    // background, where a compositing manager looks for it.
    void paint(QRgb colour)
    {
        const xcb_window_t root = m_screen->root;
        const xcb_pixmap_t picture = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_screen->root_depth, picture, root, 1, 1);
        const xcb_gcontext_t pen = xcb_generate_id(m_connection);
        const std::uint32_t fill = colour & 0xFFFFFF;
        xcb_create_gc(m_connection, pen, picture, XCB_GC_FOREGROUND, &fill);
        const xcb_rectangle_t pixel { 0, 0, 1, 1 };
        xcb_poly_fill_rectangle(m_connection, picture, pen, 1, &pixel);
        xcb_free_gc(m_connection, pen);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1,
            &picture);
        xcb_change_window_attributes(m_connection, root, XCB_CW_BACK_PIXMAP, &picture);
        xcb_clear_area(m_connection, 0, root, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // What the screen shows now.
    [[nodiscard]] QImage grab() const
    {
        const xcb_window_t root = m_screen->root;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, m_screen->width_in_pixels,
                m_screen->height_in_pixels, ~0U),
            nullptr);
        if (!reply)
            return {};
        QImage image(m_screen->width_in_pixels, m_screen->height_in_pixels, QImage::Format_RGB32);
        if (xcb_get_image_data_length(reply) == image.sizeInBytes())
            std::memcpy(image.bits(), xcb_get_image_data(reply), image.sizeInBytes());
        else
            image = {};
        std::free(reply);
        return image;
    }

    // Whether a compositing manager runs on the display.
    [[nodiscard]] bool isComposited() const
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

private:
    [[nodiscard]] xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
};

// The share of the screen, sampled every few pixels, that shows `colour`.
double shareShowing(const QImage& screen, QRgb colour)
{
    constexpr int step = 8;
    int showing = 0;
    int all = 0;
    for (int y = 0; y < screen.height(); y += step) {
        for (int x = 0; x < screen.width(); x += step) {
            ++all;
            if ((screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++showing;
        }
    }
    return all == 0 ? 0.0 : double(showing) / all;
}

// Under a compositing manager that draws shadows (xcompmgr -c), the desk window, clear and
// as large as the screen, casts none: the desktop around the pet keeps its colour.
TEST(DeskShadow, UnderAShadowingCompositorTheDesktopAroundThePetKeepsItsColour)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed (tools/install-deps installs it)";
    OwnDisplay display(QSize(1366, 768), OwnDisplay::Manager::none);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    Desktop desktop(display.name());
    ASSERT_TRUE(desktop.isOpen());
    const QRgb background = qRgb(200, 160, 40);
    desktop.paint(background);
    display.start(QStringLiteral("xcompmgr"), { "-c" });
    ASSERT_TRUE(test::waitUntil([&] { return desktop.isComposited(); }, startTimeoutMs));
    ASSERT_TRUE(test::waitUntil([&] { return shareShowing(desktop.grab(), background) == 1.0; }, startTimeoutMs))
        << "the desktop never showed its colour";

    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    test::PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
    // The pet is drawn in the same paint as any shadow of its window.
    QImage screen;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            screen = desktop.grab();
            return shareShowing(screen, background) < 1.0;
        },
        startTimeoutMs))
        << "the pet never appeared on the screen";
    // The pet covers a small part of the screen; a shadow of its window dims nearly all of it.
    EXPECT_GT(shareShowing(screen, background), 0.5) << "the desktop is dimmed to "
                                                     << qGray(screen.pixel(40, 40)) << " of " << qGray(background);
}

}
}
