#include "tests/support/own_display.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::OwnDisplay;

// A bare display whose last client has left still holds what was set on it, so it has
// not reset: a server that resets there refuses whoever connects meanwhile, and a program
// a test starts then (on a loaded machine, whole seconds on) never reaches its display.
TEST(OwnDisplay, ABareDisplayDoesNotResetWhenItsLastClientLeaves)
{
    const OwnDisplay display(QSize(640, 480), OwnDisplay::Manager::none);
    if (!display.isRunning())
        GTEST_SKIP() << display.why().toStdString();
    ASSERT_TRUE(display.run(QStringLiteral("xprop"), { "-root", "-f", "_OWN_DISPLAY_MARK", "32c", "-set", "_OWN_DISPLAY_MARK", "7" }));
    // xprop has ended: the display has no client left.
    const std::optional<QString> mark = display.run(QStringLiteral("xprop"), { "-root", "_OWN_DISPLAY_MARK" });
    ASSERT_TRUE(mark) << "the display took no client after its last one left";
    EXPECT_TRUE(mark->contains(QLatin1String("= 7"))) << mark->toStdString();
}

}
}
