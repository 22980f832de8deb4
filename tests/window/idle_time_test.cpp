/*
 * Asks the display once for its idle time and expects a finite number, zero or more.
 */
#include "host/senses/idle_time.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(X11IdleTimeTest, TheDisplayTellsSecondsSinceTheLastInput)
{
    const std::optional<double> idle = X11IdleTime().idleSeconds();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(std::isfinite(*idle));
    EXPECT_GE(*idle, 0);
}

}
}
