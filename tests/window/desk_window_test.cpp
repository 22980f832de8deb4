#include "host/desk_window.h"
#include "tests/support/clicks.h"
#include "tests/support/event_loop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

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
    const Case cases[] = {
        { { 120, 120 }, true },   // inside
        { { 151, 120 }, true },   // 1.5 points outside rounds to inside the 2-point margin
        { { 153, 120 }, false },  // 3 points outside
        { { 300, 300 }, false },  // far away
    };
    for (const Case& c : cases) {
        const int petBefore = pet.presses;
        const int belowBefore = below.presses;
        ASSERT_TRUE(click(c.at)) << "xdotool failed";
        const bool arrived = test::waitUntil([&] { return pet.presses > petBefore || below.presses > belowBefore; }, 3000);
        ASSERT_TRUE(arrived) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(pet.presses > petBefore, c.reachesPet) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(below.presses > belowBefore, !c.reachesPet) << c.at.x() << "," << c.at.y();
    }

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

}
}
