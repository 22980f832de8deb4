#include "tests/support/event_loop.h"
#include "toolkit/x11_shown_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The colour the window shows at `at`, read from the X server once it has carried out all
// asked of it.
QRgb shownAt(std::uint32_t window, QPoint at)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(at.x()),
            static_cast<std::int16_t>(at.y()), 1, 1, ~0U),
        nullptr);
    std::uint32_t pixel = 0;
    if (reply && xcb_get_image_data_length(reply) >= 4)
        std::memcpy(&pixel, xcb_get_image_data(reply), 4);
    std::free(reply);
    return pixel | 0xFF000000U;
}

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class X11ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        window.setGeometry(0, 0, whole.width(), whole.height());
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        id = static_cast<std::uint32_t>(window.winId());
        shown = X11ShownWindow::forWindow(id, id);
        ASSERT_TRUE(shown);
        (void)shown->frameFor(whole.size());
    }

    // Lays the whole frame in `colour`, not yet shown.
    void lay(QRgb colour)
    {
        const QImage picture = filled(whole.size(), colour);
        shown->show(picture, picture.rect(), QPoint(0, 0));
    }

    static constexpr QRect whole { 0, 0, 200, 150 };
    static constexpr QRect small { 10, 10, 20, 20 };
    static constexpr QRgb red = 0xFFFF0000;
    static constexpr QRgb green = 0xFF00FF00;
    ExposedWindow window;
    std::uint32_t id = 0;
    std::unique_ptr<X11ShownWindow> shown;
};

// Without a compositing manager the desk shapes its window to the pet, frame after frame.
// The window shows the frame it keeps wherever the X server uncovers it, with no paint of
// the view's: what a new shape takes in shows the frame as laid at that moment, where it
// was once cleared and showed black until the view drew it, and the rest keeps showing
// the last frame shown until the next is.
TEST_F(X11ShownWindowTest, WhatANewShapeTakesInShowsTheFrameKept)
{
    lay(red);
    shown->showFrame(std::span(&whole, 1));
    shown->shape(QRegion(small));
    shown->flush();
    EXPECT_EQ(shownAt(id, small.center()), red);

    lay(green);
    shown->shape(std::nullopt);
    shown->flush();
    EXPECT_EQ(shownAt(id, QPoint(150, 100)), green) << "what the shape took in is not the frame laid";
    EXPECT_EQ(shownAt(id, small.center()), red) << "a frame laid showed before it was shown";

    shown->showFrame(std::span(&small, 1));
    shown->flush();
    EXPECT_EQ(shownAt(id, small.center()), green);

    // A frame made anew for a larger box holds the last one, and the window fills from it.
    shown->shape(QRegion(small));
    (void)shown->frameFor(QSize(300, 200));
    shown->shape(std::nullopt);
    shown->flush();
    EXPECT_EQ(shownAt(id, QPoint(150, 100)), green) << "a frame made anew lost the last one";
}

// The exposes the window's own changes of shape bring would have the view paint what the
// server has already filled from the frame: they are dropped. An expose from elsewhere (a
// window above going away) still comes.
TEST_F(X11ShownWindowTest, ItsOwnChangeOfShapeBringsNoExpose)
{
    lay(red);
    shown->showFrame(std::span(&whole, 1));
    shown->shape(QRegion(small));
    shown->flush();
    test::spinEvents(50);

    window.paints = 0;
    for (const QRect grown : { QRect(0, 0, 120, 90), small, whole })
        shown->shape(QRegion(grown));
    shown->flush();
    test::spinEvents(50);
    EXPECT_EQ(window.paints, 0);

    xcb_clear_area(connection(), 1, id, 0, 0, 50, 50);
    xcb_flush(connection());
    EXPECT_TRUE(test::waitUntil([&] { return window.paints > 0; }));
}

}
}
