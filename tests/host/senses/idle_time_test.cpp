/*
 * Expects no idle reading where the process does not run on X11.
 */
#include "host/senses/idle_time.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(X11IdleTimeTest, OffX11ThereIsNoIdleTime)
{
    EXPECT_EQ(X11IdleTime().idleSeconds(), std::nullopt);
}

}
}
