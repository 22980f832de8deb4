/*
 * Checks against a live X server that the window's bounding shape changes as xcompmgr starts and
 * stops. A DeskShape watches a translucent window and calls back to have it shaped, and the test
 * compares its state with the extents the server reports. The three stages run in order on one
 * window, each starting from the state the last one left.
 */
#include "host/desk_shape.h"
#include "tests/support/event_loop.h"
#include "toolkit/x11_bounding_shape.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace pemmo {
namespace {

// The window's bounding shape as the X server has it, in window pixels.
QRect boundingExtents(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_shape_query_extents_reply_t* reply = xcb_shape_query_extents_reply(
        connection, xcb_shape_query_extents(connection, static_cast<xcb_window_t>(window.winId())), nullptr);
    // A failed query gives an empty rectangle, which matches none of the extents the test expects.
    if (!reply)
        return {};
    // An unshaped window counts as its full size in device pixels: 300 x 200 at a ratio of 2 gives
    // 600 x 400.
    const QRect extents = reply->bounding_shaped
        ? QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y, reply->bounding_shape_extents_width,
            reply->bounding_shape_extents_height)
        : QRect(QPoint(0, 0), window.size() * window.devicePixelRatio());
    // xcb allocates the reply with malloc and leaves it to the caller to free.
    free(reply);
    return extents;
}

// Without a compositing manager the view shapes the translucent window to what it covers;
// with one, the whole window composites. A manager that starts or stops is followed.
TEST(DeskShape, FollowsTheCompositingManager)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const QString manager = QStandardPaths::findExecutable("xcompmgr");
    if (manager.isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed (tools/install-deps installs it)";

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setGeometry(0, 0, 300, 200);
    window.show();
    // The native handle exists only once the window is created, and the checks below dereference
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // The view's part: it shapes the window while it is told to.
    const QRegion covered(QRect(10, 20, 50, 40));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    DeskShape shape(window, [&](bool shaped) {
        // Nothing is undone here, so the full extents expected under the manager are not this
        // callback's doing.
        if (!shaped)
            return;
        setX11BoundingRegion(x11->connection(), static_cast<std::uint32_t>(window.winId()), covered);
        xcb_flush(x11->connection());
    });
    // The first checks hold only while no manager runs.
    if (shape.isCompositing())
        GTEST_SKIP() << "another compositing manager runs on this display";
    EXPECT_TRUE(shape.isShaped());
    EXPECT_EQ(boundingExtents(*window.windowHandle()), QRect(10, 20, 50, 40));

    QProcess compositor;
    compositor.start(manager, {});
    ASSERT_TRUE(compositor.waitForStarted(5000));
    EXPECT_TRUE(test::waitUntil([&] { return shape.isCompositing(); }, 5000));
    EXPECT_FALSE(shape.isShaped());
    EXPECT_EQ(boundingExtents(*window.windowHandle()), QRect(0, 0, 300, 200));

    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(5000));
    EXPECT_TRUE(test::waitUntil([&] { return !shape.isCompositing(); }, 5000));
    EXPECT_TRUE(shape.isShaped());
    EXPECT_EQ(boundingExtents(*window.windowHandle()), QRect(10, 20, 50, 40));
}

}
}
