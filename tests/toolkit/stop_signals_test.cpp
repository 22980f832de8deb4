/*
 * Raises SIGINT and SIGTERM in the test process itself and checks that StopSignals passes each on
 * as a Qt signal, then restores the earlier handler when it is destroyed.
 */
#include "toolkit/stop_signals.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace pemmo {
namespace {

// What the process does on a signal now: its handler.
void (*handlerOf(int signal))(int)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

TEST(StopSignals, ReachTheEventLoopOnceAndPutTheOldHandlersBack)
{
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        void (*const before)(int) = handlerOf(signal);
        {
            // Must be in place before the raise, as the default action of either signal would end
            // the test process.
            const StopSignals stop;
            std::vector<int> received;
            QObject::connect(&stop, &StopSignals::received, [&](int number) { received.push_back(number); });
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(test::waitUntil([&] { return !received.empty(); }));
            // Further turns of the loop would bring out a second delivery.
            test::spinEvents();
            EXPECT_EQ(received, std::vector<int> { signal });
        }
        EXPECT_EQ(handlerOf(signal), before);
    }
}

}
}
