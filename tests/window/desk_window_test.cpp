#include "host/desk_window.h"
#include "tests/support/clicks.h"
#include "tests/support/event_loop.h"
#include "tests/window/x_screen.h"
#include "toolkit/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <span>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace pemmo {
namespace {

using test::click;
using test::PressCounter;

TEST(DeskWindow, TakesClicksOnlyOverThePet)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";

    PressCounter below;
    below.setGeometry(0, 0, 600, 400);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    DeskWindow desk;
    auto* view = new PressCounter;
    PressCounter& pet = *view;
    desk.setRootView(view);
    desk.setFrame(QRect(0, 0, 600, 400));
    desk.show();
    desk.setHotRect(QRectF(100, 100, 50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));

    struct Case {
        QPoint at;
        bool reachesPet;
    };
    const auto clickEach = [&](std::span<const Case> cases) {
        for (const Case& c : cases) {
            const int petBefore = pet.presses;
            const int belowBefore = below.presses;
            ASSERT_TRUE(click(c.at)) << "xdotool failed";
            const bool arrived
                = test::waitUntil([&] { return pet.presses > petBefore || below.presses > belowBefore; }, 3000);
            ASSERT_TRUE(arrived) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(pet.presses > petBefore, c.reachesPet) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(below.presses > belowBefore, !c.reachesPet) << c.at.x() << "," << c.at.y();
        }
    };
    const Case cases[] = {
        { { 120, 120 }, true },   // inside
        { { 151, 120 }, true },   // 1.5 points outside rounds to inside the 2-point margin
        { { 153, 120 }, false },  // 3 points outside
        { { 300, 300 }, false },  // far away
    };
    clickEach(cases);

    // With the shape the pet is drawn in, only there: an ear standing above the rectangle
    // takes clicks, the air beside it and the rectangle's bare corner do not.
    desk.setHotRect(QRectF(100, 100, 50, 50), { QRectF(10, -20, 6, 22), QRectF(0, 10, 50, 40) });
    const Case shaped[] = {
        { { 113, 84 }, true },   // on the ear
        { { 124, 84 }, false },  // beside it
        { { 102, 102 }, false }, // the rectangle's corner, where nothing is drawn
        { { 130, 130 }, true },  // the body
    };
    clickEach(shaped);

    // A pet far larger than its window takes the clicks on the whole window.
    desk.setHotRect(QRectF(-1e12, -1e12, 2e12, 2e12));
    const int petBefore = pet.presses;
    ASSERT_TRUE(click({ 300, 300 }));
    EXPECT_TRUE(test::waitUntil([&] { return pet.presses > petBefore; }, 3000));

    desk.setHotRect({});
    const int belowBefore = below.presses;
    ASSERT_TRUE(click({ 120, 120 }));
    EXPECT_TRUE(test::waitUntil([&] { return below.presses > belowBefore; }, 3000));
}

// Counts the moves Qt tells the window of.
class MovesHeard : public DeskWindow {
public:
    int moves = 0;

protected:
    void moveEvent(QMoveEvent* event) override
    {
        ++moves;
        DeskWindow::moveEvent(event);
    }
};

// Counts the ConfigureNotify events for one window that reach the program.
class ConfiguresArriving : public QAbstractNativeEventFilter {
public:
    explicit ConfiguresArriving(std::uint32_t window)
        : m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ConfiguresArriving() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY
            && static_cast<const xcb_configure_notify_event_t*>(message)->window == m_window)
            ++count;
        return false;
    }

    int count = 0;

private:
    std::uint32_t m_window;
};

TEST(DeskWindow, MovesItsBoxWithoutTellingQtOnTheSameStage)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const test::XScreen screen(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(screen.isOpen());

    MovesHeard desk;
    desk.setStageListener([] { });
    desk.setFrame(QRect(0, 0, 600, 400));
    desk.showBox(QRect(10, 10, 100, 80));
    desk.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    const auto id = static_cast<std::uint32_t>(desk.winId());
    const auto settlesAt = [&](const QRect& frame) {
        return test::waitUntil([&] { return screen.frame(id) == frame; }, test::patientMs);
    };
    // The first box on a stage reaches Qt: it may lie on another screen.
    desk.showBox(QRect(40, 30, 100, 80));
    xcb_flush(qtX11Connection());
    ASSERT_TRUE(settlesAt(QRect(40, 30, 100, 80)));
    ASSERT_TRUE(test::waitUntil([&] { return desk.geometry().topLeft() == QPoint(40, 30); }, test::patientMs));

    // Installed after the window's own filter, so it is asked first and sees all that arrives.
    ConfiguresArriving arriving(id);
    const int heard = desk.moves;
    for (int i = 1; i <= 5; ++i) {
        desk.showBox(QRect(40 + 20 * i, 30 + 10 * i, 100 + i, 80));
        xcb_flush(qtX11Connection());
    }
    ASSERT_TRUE(settlesAt(QRect(140, 80, 105, 80)));
    test::spinEvents(50);
    EXPECT_EQ(desk.moves, heard);
    EXPECT_EQ(arriving.count, 0) << "the server still told of the moves";
    EXPECT_EQ(desk.frame(), QRect(140, 80, 105, 80));

    desk.setFrame(QRect(600, 0, 600, 400));
    desk.showBox(QRect(0, 0, 100, 80));
    xcb_flush(qtX11Connection());
    ASSERT_TRUE(settlesAt(QRect(600, 0, 100, 80)));
    EXPECT_TRUE(test::waitUntil([&] { return desk.moves > heard; }, test::patientMs)) << "Qt never heard of the new stage";
    EXPECT_EQ(desk.frame(), QRect(600, 0, 100, 80));
}

TEST(DeskWindow, SendsTheShapeOfAHotRectangleWithTheNextFrame)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const test::XScreen screen(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(screen.isOpen());

    DeskWindow desk;
    desk.setStageListener([] { });
    desk.setFrame(QRect(0, 0, 600, 400));
    desk.showBox(QRect(10, 10, 100, 80));
    desk.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    desk.showBox(QRect(40, 30, 100, 80));
    xcb_flush(qtX11Connection());
    const auto id = static_cast<std::uint32_t>(desk.winId());
    ASSERT_TRUE(test::waitUntil([&] { return screen.frame(id) == QRect(40, 30, 100, 80); }, test::patientMs));

    // Nothing reaches the display on its own: the pet's frame follows and carries it.
    desk.setHotRect(QRectF(60, 50, 20, 20));
    xcb_connection_t* connection = qtX11Connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    EXPECT_TRUE(screen.inputBounds(id).isEmpty());
    desk.frameSending();
    xcb_flush(connection);
    EXPECT_TRUE(test::waitUntil([&] { return screen.inputBounds(id) == QRect(58, 48, 24, 24); }, test::patientMs));

    // No frame comes: the shape is sent a moment later all the same.
    desk.setHotRect(QRectF(80, 60, 20, 20));
    EXPECT_TRUE(test::waitUntil([&] { return screen.inputBounds(id) == QRect(78, 58, 24, 24); }, test::patientMs))
        << "the shape waited for a frame that never came";
}

}
}
