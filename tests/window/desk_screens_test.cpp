#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"

#include <QImage>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

// Whether the screen shows anything but `colour` and black: without a compositing
// manager a translucent window shows its own pixels, and one whose pictures never reach
// it stays black.
bool showsOtherThan(const QImage& screen, QRgb colour)
{
    return test::shareShowing(screen, colour) + test::shareShowing(screen, qRgb(0, 0, 0)) < 1.0;
}

// On a display of two X screens, a pet started on the second is drawn there: its
// pictures are made for the screen its window is on, not for the first.
TEST(DeskScreens, APetOnTheSecondScreenOfADisplayIsDrawnThere)
{
    OwnDisplay display(QSize(1024, 768), OwnDisplay::Manager::none, 2);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    const QString second = display.name() + QStringLiteral(".1");
    test::XScreen desktop(second);
    ASSERT_TRUE(desktop.isOpen());
    const QRgb background = qRgb(40, 120, 200);
    desktop.paintDesktop(background);
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.grab().isNull() && !showsOtherThan(desktop.grab(), background); }, startTimeoutMs));

    const test::ScopedEnv onSecond("DISPLAY", second.toUtf8());
    test::PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
    EXPECT_TRUE(test::waitUntil([&] { return showsOtherThan(desktop.grab(), background); }, startTimeoutMs))
        << "the pet's window is there, but nothing of the pet shows on its screen";
}

}
}
