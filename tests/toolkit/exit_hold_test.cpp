#include "toolkit/exit_hold.h"

#include "tests/support/event_loop.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace pemmo::test {
namespace {

// The end of an engine waits while the event loop finishes what is held, and no longer
// than its limit for what never finishes; from its start, the process is ending.
TEST(ExitHold, TheEndWaitsForHeldWorkUpToItsLimit)
{
    EXPECT_FALSE(ExitHold::isEnding());
    EXPECT_TRUE(ExitHold::waitForRelease(0)) << "nothing held, nothing to wait for";
    EXPECT_TRUE(ExitHold::isEnding());
    std::optional<ExitHold> exchange;
    exchange.emplace();
    EXPECT_EQ(ExitHold::count(), 1);
    QTimer::singleShot(30, [&] { exchange.reset(); });
    EXPECT_TRUE(ExitHold::waitForRelease(10'000));
    EXPECT_EQ(ExitHold::count(), 0);

    const ExitHold stuck;
    EXPECT_FALSE(ExitHold::waitForRelease(30));
    ExitHold::resetEnding();
}

}
}
