// The desk view lays its pixels on its own X window past Qt's backing store, through a
// window only as large as the pet and what it draws, moved with it: what the window holds
// must be the pet, however the window came to be drawn.

#include "host/desk_window.h"
#include "pet/desk/desk_view.h"
#include "tests/support/desk_pet_fixture.h"
#include "tests/support/picture_difference.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"
#include "toolkit/x11_render_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace pemmo {
namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The window's own pixels as the X server keeps them, premultiplied ARGB; null when they
// could not be read.
QImage windowPixels(xcb_window_t window, QSize size)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(size.width()),
            static_cast<std::uint16_t>(size.height()), ~0U),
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

// Where the X server has the window, in screen pixels.
QRect serverFrame(xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr);
    if (!geometry)
        return {};
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(connection(),
        xcb_translate_coordinates(connection(), window, geometry->root, 0, 0), nullptr);
    const QRect frame = at ? QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) : QRect();
    std::free(at);
    std::free(geometry);
    return frame;
}

// The desk window over a stage of 400 x 300 at the screen's corner, and a pet on it.
class DeskViewWindow : public test::DeskPetFixture {
protected:
    static constexpr QRect stage { 0, 0, 400, 300 };

    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        test::DeskPetFixture::SetUp();
    }

    // Shows `pet` through a new desk window and view, as the host does.
    DeskView& showThrough(DeskWindow& window, DeskPet& pet)
    {
        auto* view = new DeskView;
        window.setRootView(view);
        view->setStageWindow(&window);
        window.setFrame(stage);
        view->showPet(&pet);
        return *view;
    }

    [[nodiscard]] static xcb_window_t idOf(const DeskWindow& window) { return static_cast<xcb_window_t>(window.winId()); }

    // The stage as the pet draws it directly, where the window's box lies.
    static QImage drawnInBox(DeskPet& pet, const DeskView& view)
    {
        QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        pet.paint(canvas);
        canvas.end();
        painter.end();
        return image.copy(view.box());
    }

    // Whether the window holds the pet as the view shows it, read again until it does: the
    // X server draws what it is sent in its own time. Composed on the server, it is the pet
    // drawn directly within the pictures' tolerance; painted on the client, the very pixels.
    static bool holdsThePet(DeskPet& pet, const DeskWindow& window, const DeskView& view)
    {
        return test::waitUntil([&] {
            const QRect frame = serverFrame(idOf(window));
            if (frame != view.box().translated(stage.topLeft()))
                return false;
            const QImage pixels = windowPixels(idOf(window), frame.size());
            if (pixels.isNull())
                return false;
            if (!view.composes())
                return pixels == view.shown();
            const test::PictureDifference off = test::pictureDifference(pixels, drawnInBox(pet, view));
            return off.mean <= test::PictureDifference::composedMean && off.farShare <= test::PictureDifference::composedFarShare;
        });
    }

    void livesInItsWindow(bool composed)
    {
        DeskPet& pet = startPet();
        pet.wander().cancelWander();
        pet.roam().put(120, 90);
        DeskWindow window;
        DeskView& view = showThrough(window, pet);
        ASSERT_EQ(view.composes(), composed);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A pet of 75 points with its ears, limbs and room to move, not the stage.
        EXPECT_LT(view.box().width(), 220);
        EXPECT_LT(view.box().height(), 220);
        EXPECT_TRUE(view.box().contains(QRect(125, 95, 65, 65))) << "the box leaves out the pet";
        EXPECT_TRUE(holdsThePet(pet, window, view)) << "mapped late";

        // The pet's own repaints as it lives.
        for (int frame = 0; frame < 20; ++frame) {
            runFrames(100);
            test::spinEvents(5);
        }
        EXPECT_TRUE(holdsThePet(pet, window, view)) << "after the pet's own repaints";

        // Put down elsewhere, the window follows it.
        const QRect before = view.box();
        pet.roam().put(240, 150);
        runFrames(100);
        EXPECT_EQ(view.box().size(), before.size());
        EXPECT_EQ(view.box().topLeft() - before.topLeft(), QPoint(120, 60));
        EXPECT_TRUE(holdsThePet(pet, window, view)) << "after a move";

        // The server clears an exposed area to the window's background before the view is told.
        xcb_clear_area(connection(), 1, idOf(window), 0, 0, 0, 0);
        xcb_flush(connection());
        EXPECT_TRUE(holdsThePet(pet, window, view)) << "after an expose";

        // A compositing manager that starts takes the window's pixels into a picture of its
        // own, and gives them back when it stops.
        const QString manager = QStandardPaths::findExecutable("xcompmgr");
        const test::XScreen screen(qEnvironmentVariable("DISPLAY"));
        if (!manager.isEmpty() && screen.isOpen() && !screen.isComposited()) {
            QProcess compositor;
            compositor.start(manager, {});
            ASSERT_TRUE(compositor.waitForStarted(test::patientMs));
            ASSERT_TRUE(test::waitUntil([&] { return screen.isComposited(); }, test::patientMs));
            EXPECT_TRUE(holdsThePet(pet, window, view)) << "with a compositing manager";
            compositor.terminate();
            ASSERT_TRUE(compositor.waitForFinished(test::patientMs));
            ASSERT_TRUE(test::waitUntil([&] { return !screen.isComposited(); }, test::patientMs));
            EXPECT_TRUE(holdsThePet(pet, window, view)) << "once the compositing manager stopped";
        }

        // A new pet (another style) is shown whole.
        view.showPet(nullptr);
        m_pet.reset();
        DeskPet& other = startPet(EyeStyle::cartoon);
        other.wander().cancelWander();
        other.roam().put(200, 120);
        view.showPet(&other);
        EXPECT_TRUE(holdsThePet(other, window, view)) << "after a new pet";
    }
};

// The window is mapped after the pet was first shown, takes the pet's repaints as it lives,
// follows it when it moves, and is drawn again where it is exposed.
TEST_F(DeskViewWindow, ThePetComposedOnTheServerLivesInASmallWindowThatFollowsIt)
{
    if (!X11RenderPictures::open())
        GTEST_SKIP() << "the X server has no RENDER extension";
    livesInItsWindow(true);
}

// Where the server keeps no pictures, the pet is painted on the client and its pixels sent.
TEST_F(DeskViewWindow, ThePetPaintedOnTheClientLivesInASmallWindowThatFollowsIt)
{
    const test::ScopedEnv drawn(X11RenderPictures::drawnVariable, "1");
    livesInItsWindow(false);
}

}
}
