#include "tests/support/event_loop.h"
#include "toolkit/x11_shown_window.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace pemmo {
namespace {

// A window that shows its drawing past Qt, as the desk's view does, counting the paints
// its exposes ask for.
class ExposedWindow : public QWidget {
public:
    ExposedWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    [[nodiscard]] QPaintEngine* paintEngine() const override { return nullptr; }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Without a compositing manager the desk shapes its window to the pet, frame after frame:
// what a new shape takes in is drawn by the frame that made it, so the exposes the server
// sends for it would only have the window composed again a moment later. What the server
// exposed beyond what the frame lays again still comes, as does an expose from elsewhere (a
// window above going away).
TEST(X11ShownWindow, ItsOwnChangeOfShapeBringsNoExpose)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    ExposedWindow window;
    window.setGeometry(0, 0, 200, 150);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const auto id = static_cast<std::uint32_t>(window.winId());
    const std::unique_ptr<X11ShownWindow> shown = X11ShownWindow::forWindow(id, id);
    ASSERT_TRUE(shown);
    const QRect small(10, 10, 20, 20);
    shown->shape(QRegion(small), small);
    shown->flush();
    test::spinEvents(50);

    window.paints = 0;
    for (const QRect grown : { QRect(0, 0, 120, 90), QRect(0, 0, 200, 150) }) {
        shown->shape(QRegion(grown), grown);
        shown->flush();
    }
    test::spinEvents(50);
    EXPECT_EQ(window.paints, 0);

    shown->shape(QRegion(small), QRect());
    shown->shape(QRegion(0, 0, 200, 150), small);
    shown->flush();
    EXPECT_TRUE(test::waitUntil([&] { return window.paints > 0; })) << "an expose beyond what is laid again was dropped";
    test::spinEvents(50);
    window.paints = 0;

    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_clear_area(x11->connection(), 1, id, 0, 0, 50, 50);
    xcb_flush(x11->connection());
    EXPECT_TRUE(test::waitUntil([&] { return window.paints > 0; }));
}

}
}
