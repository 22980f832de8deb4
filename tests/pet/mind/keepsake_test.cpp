/*
 * Checks the small keepsakes a pet earns, wears and now and then shows. Earned ones are bits in
 * one number kept in the Temper, and a keepsake can be worn only if its bit is set and it is asked
 * for by its exact name. When it is shown depends on nothing but the time and a seed hashed from a
 * text, so the same pet shows it at the same moments without any stored state. The tests scan
 * whole time slots to find those moments.
 */
#include "pet/mind/keepsake.h"
#include "pet/mind/temper.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t hourMs = 3'600'000;
constexpr std::int64_t born = 1'700'000'000'000;

// Shifts a 64-bit one by the keepsake's enum value, so the stored bits depend on the order of the
// enum.
std::int64_t bitOf(Keepsake keepsake)
{
    return std::int64_t { 1 } << static_cast<int>(keepsake);
}

TEST(Keepsakes, EarnedByTheirRules)
{
    Temper base;
    base.bornMs = born;
    // Halfway between a day pet and a night owl, so no case earns the moon unless it sets night
    // itself.
    base.night = 0.5;
    struct Case {
        std::string_view what;
        Temper temper;
        std::int64_t ms;
        std::int64_t bits;
    };
    Temper fond = base;
    fond.bond = 0.7;
    Temper owl = base;
    owl.night = 0.72;
    Temper lark = base;
    lark.night = 0.28;
    Temper rare = base;
    rare.rareAtMs = born + 5;
    Temper streak = base;
    streak.streakDays = 7;
    Temper shortStreak = base;
    shortStreak.streakDays = 6;
    Temper habit = base;
    habit.favourite = EyeGesture::wave;
    habit.favouriteScore = 6;
    Temper noFavourite = base;
    noFavourite.favouriteScore = 9;
    Temper kept = base;
    // Walk is earned by none of the rules in play here, so it shows that bits already held are
    // carried over and not worked out anew.
    kept.keepsakes = bitOf(Keepsake::heart) | bitOf(Keepsake::walk);
    Temper unborn = base;
    unborn.bornMs = 0;
    // Most cases ask at the moment of birth, which keeps the seven-day sprig out of their bits. A
    // birth time of 0 means not born, so even 700 days earn nothing.
    const Case cases[] = {
        { "6 days 23 hours", base, born + 7 * 24 * hourMs - hourMs, 0 },
        { "7 days", base, born + 7 * 24 * hourMs, bitOf(Keepsake::sprig) },
        { "never born", unborn, born + 700 * 24 * hourMs, 0 },
        { "bond", fond, born, bitOf(Keepsake::heart) },
        { "night owl", owl, born, bitOf(Keepsake::moon) },
        { "day pet", lark, born, bitOf(Keepsake::moon) },
        { "rare gesture", rare, born, bitOf(Keepsake::star) },
        { "streak", streak, born, bitOf(Keepsake::streak) },
        { "short streak", shortStreak, born, 0 },
        { "habit", habit, born, bitOf(Keepsake::habit) },
        { "score without a favourite", noFavourite, born, 0 },
        { "kept bits stay", kept, born, bitOf(Keepsake::heart) | bitOf(Keepsake::walk) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepsake::keepsakesEarned(c.temper, c.ms), c.bits) << c.what;
}

TEST(Keepsakes, WornOnlyWhenEarnedAndNamed)
{
    Temper temper;
    temper.keepsakes = bitOf(Keepsake::moon);
    EXPECT_EQ(keepsake::wornKeepsake(temper, "moon"), Keepsake::moon);
    EXPECT_EQ(keepsake::wornKeepsake(temper, "heart"), std::nullopt);
    EXPECT_EQ(keepsake::wornKeepsake(temper, ""), std::nullopt);
    // Names are compared with their case, so a capital letter is enough to miss.
    EXPECT_EQ(keepsake::wornKeepsake(temper, "Moon"), std::nullopt);
    EXPECT_EQ(keepsake::propOf(Keepsake::sprig), FaceProp::sprig);
    EXPECT_EQ(keepsake::propOf(Keepsake::star), FaceProp::star);
}

TEST(Keepsakes, StableHash)
{
    EXPECT_EQ(keepsake::stableHash(""), 0);
    EXPECT_EQ(keepsake::stableHash("a"), 97);
    EXPECT_EQ(keepsake::stableHash("ab"), 97 * 31 + 98);
    // Wraps at 32 bits and reads as signed.
    EXPECT_EQ(keepsake::stableHash("chick2"), static_cast<std::int32_t>(
        ((((99u * 31u + 104u) * 31u + 105u) * 31u + 99u) * 31u + 107u) * 31u + 50u));
    EXPECT_LT(keepsake::stableHash("marmalade2"), 0);
}

// Walks 400 slots of 35 minutes in steps of one second and counts the stretches where the amount
// is above 0, fades included.
TEST(Keepsakes, ShownInOneWindowInAboutHalfTheSlots)
{
    constexpr std::int64_t slotMs = 2'100'000;
    const std::int32_t seed = keepsake::stableHash("chick2");
    int shownSlots = 0;
    constexpr int slotCount = 400;
    for (int s = 0; s < slotCount; ++s) {
        const std::int64_t start = (800'000 + s) * slotMs;
        int windows = 0;
        bool wasShown = false;
        std::int64_t shownMs = 0;
        double peak = 0.0;
        for (std::int64_t t = 0; t < slotMs; t += 1000) {
            const double amount = keepsake::keptAmount(start + t, seed);
            ASSERT_GE(amount, 0.0);
            ASSERT_LE(amount, 1.0);
            const bool shown = amount > 0.0;
            if (shown && !wasShown)
                ++windows;
            shownMs += shown ? 1000 : 0;
            peak = std::max(peak, amount);
            wasShown = shown;
        }
        // A window has to close inside its slot, otherwise it could run into the next slot's
        // window and the two would count wrongly.
        EXPECT_FALSE(wasShown) << "a window runs to the end of slot " << s;
        EXPECT_LE(windows, 1);
        if (windows == 1) {
            ++shownSlots;
            // Sampling once a second can miss up to a second at the edges, so a window of three
            // minutes may measure 179 s.
            EXPECT_GE(shownMs, 179'000);
            EXPECT_LE(shownMs, 300'000);
            EXPECT_EQ(peak, 1.0);
        }
    }
    EXPECT_GT(shownSlots, slotCount * 4 / 10);
    EXPECT_LT(shownSlots, slotCount * 6 / 10);
}

TEST(Keepsakes, FadesInAndOutOverTwentySeconds)
{
    constexpr std::int64_t slotMs = 2'100'000;
    for (int s = 0; s < 50; ++s) {
        const std::int64_t start = (900'000 + s) * slotMs;
        std::int64_t coarse = -1;
        // A coarse search by seconds finds a slot that shows the keepsake, then single
        // milliseconds find the first visible one. Doing it all in milliseconds would take up to
        // 2,100,000 calls a slot.
        for (std::int64_t t = 0; t < slotMs && coarse < 0; t += 1000) {
            if (keepsake::keptAmount(start + t, 77) > 0.0)
                coarse = t;
        }
        if (coarse < 0)
            continue;
        std::int64_t first = std::max<std::int64_t>(coarse - 1000, 0);
        while (keepsake::keptAmount(start + first, 77) <= 0.0)
            ++first;
        // The first visible millisecond is already one step into the fade, hence the + 1: 10,001 /
        // 20,000 is about 0.5.
        EXPECT_NEAR(keepsake::keptAmount(start + first + 10'000, 77), (10'000.0 + 1) / 20'000.0, 1e-3 + 1.0 / 20'000);
        EXPECT_EQ(keepsake::keptAmount(start + first + 20'000, 77), 1.0);
        // One shown slot is enough. The failure below is reached only if all 50 slots stay empty.
        return;
    }
    FAIL() << "no slot showed the keepsake";
}

}
}
