#include "host/x11_pointer_motion.h"
#include "tests/support/event_loop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// A warp puts the pointer somewhere without a device's motion.
bool warpPointer(int x, int y)
{
    return QProcess::execute("xdotool", { "mousemove", "--sync", QString::number(x), QString::number(y) }) == 0;
}

// A motion as a device makes it.
bool movePointerBy(int dx, int dy)
{
    return QProcess::execute("xdotool", { "mousemove_relative", "--sync", QString::number(dx), QString::number(dy) }) == 0;
}

// The pointer's motion wakes the reader once; while it reads, motion waits for it, and
// a pointer at rest lets the next motion wake it again.
TEST(X11PointerMotion, TellsAMotionAfterARestOnce)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const std::unique_ptr<X11PointerMotion> motion = X11PointerMotion::open();
    ASSERT_TRUE(motion) << "the X server has no raw motion";
    int told = 0;
    QObject::connect(motion.get(), &X11PointerMotion::moved, [&told] { ++told; });
    ASSERT_TRUE(warpPointer(101, 202));
    test::spinEvents(50);
    EXPECT_EQ(told, 0);

    ASSERT_TRUE(movePointerBy(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return told == 1; }));
    // While the reader looks, motion is asked for, not told.
    ASSERT_TRUE(movePointerBy(20, 20));
    test::spinEvents(100);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(motion->takeMotion());
    EXPECT_FALSE(motion->takeMotion());
    EXPECT_EQ(QCursor::pos(), QPoint(131, 232));

    // At rest nothing is told; the next motion is.
    test::spinEvents(100);
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(movePointerBy(30, 30));
    EXPECT_TRUE(test::waitUntil([&] { return told == 2; }));
}

}
}
