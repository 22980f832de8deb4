#include "tests/support/event_loop.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/window/x_screen.h"

#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::OwnDisplay;
using test::startTimeoutMs;

// Under a compositing manager that draws shadows (xcompmgr -c), the desk window, clear and
// as large as the screen, casts none: the desktop around the pet keeps its colour.
TEST(DeskShadow, UnderAShadowingCompositorTheDesktopAroundThePetKeepsItsColour)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed (tools/install-deps installs it)";
    OwnDisplay display(QSize(1366, 768), OwnDisplay::Manager::none);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    test::XScreen desktop(display.name());
    ASSERT_TRUE(desktop.isOpen());
    const QRgb background = qRgb(200, 160, 40);
    desktop.paintDesktop(background);
    display.start(QStringLiteral("xcompmgr"), { "-c" });
    ASSERT_TRUE(test::waitUntil([&] { return desktop.isComposited(); }, startTimeoutMs));
    ASSERT_TRUE(test::waitUntil([&] { return test::shareShowing(desktop.grab(), background) == 1.0; }, startTimeoutMs))
        << "the desktop never showed its colour";

    const test::ScopedEnv onDisplay("DISPLAY", display.name().toUtf8());
    test::PemmoProcess pet;
    ASSERT_TRUE(test::waitUntil([&] { return pet.shown(); }, startTimeoutMs)) << "the pet never showed";
    // The pet is drawn in the same paint as any shadow of its window.
    QImage screen;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            screen = desktop.grab();
            return test::shareShowing(screen, background) < 1.0;
        },
        startTimeoutMs))
        << "the pet never appeared on the screen";
    // The pet covers a small part of the screen; a shadow of its window dims nearly all of it.
    EXPECT_GT(test::shareShowing(screen, background), 0.5) << "the desktop is dimmed to "
                                                     << qGray(screen.pixel(40, 40)) << " of " << qGray(background);
}

}
}
