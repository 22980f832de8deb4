// The desk view lays its picture on its own X window past Qt's backing store: what the
// window holds must be the picture, however the window came to be drawn.

#include "host/desk_window.h"
#include "pet/desk/desk_view.h"
#include "tests/support/desk_pet_fixture.h"
#include "tests/window/x_screen.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pemmo {
namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The window's own pixels as the X server keeps them, premultiplied ARGB; null when they
// could not be read.
QImage windowPixels(const QWidget& widget)
{
    const QSize size = widget.size() * widget.devicePixelRatio();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(widget.winId()), 0, 0,
            static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), ~0U),
        nullptr);
    if (!reply)
        return {};
    QImage pixels;
    if (reply->depth == 32
        && static_cast<std::size_t>(xcb_get_image_data_length(reply)) == std::size_t(size.width()) * size.height() * 4) {
        pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(pixels.scanLine(y), xcb_get_image_data(reply) + std::size_t(y) * size.width() * 4,
                std::size_t(size.width()) * 4);
    }
    std::free(reply);
    return pixels;
}

class DeskViewWindow : public test::DeskPetFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        test::DeskPetFixture::SetUp();
    }

    // Whether the view's window holds the picture, read again until it does: the X server
    // draws what it is sent in its own time.
    static bool showsPicture(const DeskView& view)
    {
        return test::waitUntil([&] {
            const QImage pixels = windowPixels(view);
            return !pixels.isNull() && pixels == view.shown();
        });
    }
    static int drawnPixels(const QImage& picture)
    {
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(row[x]) > 0 ? 1 : 0;
        }
        return drawn;
    }
};

// The window is mapped after the pet was first painted, takes the repaints of the pet's
// areas as it lives, and is drawn again where it is exposed.
TEST_F(DeskViewWindow, TheWindowHoldsTheDeskPicture)
{
    DeskPet& pet = startPet();
    pet.roam().put(120, 90);
    DeskWindow window;
    auto* view = new DeskView;
    window.setRootView(view);
    window.setFrame(QRect(0, 0, 400, 300));
    view->resize(400, 300);
    pet.setViewSize(QSizeF(400, 300));
    view->showPet(&pet);
    ASSERT_GT(drawnPixels(view->shown()), 0) << "the pet was not painted";
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_TRUE(window.testAttribute(Qt::WA_PaintOnScreen)) << "Qt would keep a picture of the whole window";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(showsPicture(*view)) << "mapped late";

    const QImage before = view->shown();
    for (int frame = 0; frame < 40 && view->shown() == before; ++frame) {
        runFrames(100);
        test::spinEvents(5);
    }
    ASSERT_NE(view->shown(), before) << "the pet's picture never changed";
    EXPECT_TRUE(showsPicture(*view)) << "after the pet's own repaints";

    // The server clears an exposed area to the window's background before the view is told.
    xcb_clear_area(connection(), 1, static_cast<xcb_window_t>(view->winId()), 0, 0, 0, 0);
    xcb_flush(connection());
    EXPECT_TRUE(showsPicture(*view)) << "after an expose";

    // A compositing manager that starts takes the window's pixels into a picture of its
    // own, and gives them back when it stops.
    const QString manager = QStandardPaths::findExecutable("xcompmgr");
    const test::XScreen screen(qEnvironmentVariable("DISPLAY"));
    if (!manager.isEmpty() && screen.isOpen() && !screen.isComposited()) {
        QProcess compositor;
        compositor.start(manager, {});
        ASSERT_TRUE(compositor.waitForStarted(test::patientMs));
        ASSERT_TRUE(test::waitUntil([&] { return screen.isComposited(); }, test::patientMs));
        EXPECT_TRUE(showsPicture(*view)) << "with a compositing manager";
        compositor.terminate();
        ASSERT_TRUE(compositor.waitForFinished(test::patientMs));
        ASSERT_TRUE(test::waitUntil([&] { return !screen.isComposited(); }, test::patientMs));
        EXPECT_TRUE(showsPicture(*view)) << "once the compositing manager stopped";
    }

    // A new pet (another style) is shown whole.
    m_pet.reset();
    DeskPet& other = startPet(EyeStyle::cartoon);
    other.setViewSize(QSizeF(400, 300));
    other.roam().put(200, 120);
    view->showPet(&other);
    EXPECT_TRUE(showsPicture(*view)) << "after a new pet";
}

}
}
