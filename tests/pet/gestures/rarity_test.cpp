/*
 * Checks the rule that lets a rare gesture play: at least 72 hours since the last one and a spark
 * below 0.3.
 */
#include "pet/gestures/rarity.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t hourMs = 60 * 60 * 1000;
constexpr std::int64_t now = 1'800'000'000'000;

TEST(Rarity, AllowedOnlyForACalmPetEveryThreeDays)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> lastRareAtMs;
        double spark;
        std::int64_t nowMs;
        bool expected;
    };
    // Both limits are tested on the edge: 72 hours exactly passes and one millisecond less fails,
    // while a spark of 0.3 already fails. A clock of 0, a last play later than now and a NaN spark
    // all refuse.
    const Case cases[] = {
        { "never played, calm", std::nullopt, 0.29, now, true },
        { "never played, sparky", std::nullopt, 0.3, now, false },
        { "exactly 72 hours ago, calm", now - 72 * hourMs, 0.29, now, true },
        { "exactly 72 hours ago, spark .3", now - 72 * hourMs, 0.3, now, false },
        { "a moment under 72 hours", now - 72 * hourMs + 1, 0.0, now, false },
        { "a face without a mind", std::nullopt, 0.0, 0, false },
        { "a face without a mind, long ago", now - 1000 * hourMs, 0.0, 0, false },
        { "last one in the future", now + hourMs, 0.0, now, false },
        { "spark not a number", std::nullopt, std::numeric_limits<double>::quiet_NaN(), now, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rarityAllowed(c.lastRareAtMs, c.spark, c.nowMs), c.expected) << c.name;
}

}
}
