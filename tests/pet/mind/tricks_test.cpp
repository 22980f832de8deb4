/*
 * Drives Tricks with fixed times and fixed random numbers, so each outcome is exact. A turn yields
 * a trick to offer or perform, and a praise soon afterwards credits it. The flag in TrickResult
 * depends on the source: from turn it marks an offer, from praise it marks a trick just learned.
 * The last test checks the saved text and how much of a damaged one is kept.
 */
#include "pet/mind/tricks.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t t0 = 10'000'000'000;
constexpr std::int64_t gap = Tricks::turnGapMs;

TEST(Tricks, TurnsAtMostEveryTwentyMinutes)
{
    Tricks tricks;
    ASSERT_TRUE(tricks.turn(t0, 0.9, 0.0));
    EXPECT_FALSE(tricks.turn(t0 + gap - 1, 0.9, 0.0));
    EXPECT_TRUE(tricks.turn(t0 + gap, 0.9, 0.0));
    EXPECT_EQ(tricks.offers, 2);
    EXPECT_EQ(tricks.lastOfferAt, t0 + gap);
}

TEST(Tricks, WhetherATurnOffersOrPerforms)
{
    struct Case {
        std::vector<std::string> learned;
        double r1;
        double r2;
        std::optional<TrickResult> result;
    };
    // r2 picks by position: with all five learned, 0.5 * 5 = 2.5 lands on index 2, "wiggle". With
    // "hop" and "flip" learned, an offer draws from spin, wiggle and wave, so 0.6 * 3 = 1.8 lands
    // on index 1, again "wiggle".
    const std::vector<std::string> all { "spin", "hop", "wiggle", "flip", "wave" };
    const Case cases[] = {
        // Nothing learned: always an offer, chosen by r2 when nothing was praised.
        { {}, 0.1, 0.0, TrickResult { true, "spin" } },
        { {}, 0.1, 0.99, TrickResult { true, "wave" } },
        // All learned: always a performance.
        { all, 0.9, 0.5, TrickResult { false, "wiggle" } },
        // Some learned: perform below 0.4, offer otherwise.
        { { "hop", "flip" }, 0.39, 0.6, TrickResult { false, "flip" } },
        { { "hop", "flip" }, 0.4, 0.6, TrickResult { true, "wiggle" } },
    };
    for (const Case& c : cases) {
        Tricks tricks;
        tricks.learned = c.learned;
        EXPECT_EQ(tricks.turn(t0, c.r1, c.r2), c.result) << c.r1 << " " << c.r2;
    }
}

TEST(Tricks, OfferPrefersTheMostPraisedAndTheEarlierOnATie)
{
    Tricks tricks;
    // "flip" comes first here and in the alphabet, so "hop" winning shows that a tie follows the
    // order of the tricks themselves.
    tricks.praised = { { "flip", 2 }, { "hop", 2 }, { "spin", 1 } };
    EXPECT_EQ(tricks.turn(t0, 0.9, 0.99), (TrickResult { true, "hop" }));
    tricks.learned = { "hop" };
    EXPECT_EQ(tricks.turn(t0 + gap, 0.9, 0.0), (TrickResult { true, "flip" }));
}

TEST(Tricks, PraiseCountsWithinEightSecondsOnce)
{
    Tricks tricks;
    tricks.turn(t0, 0.5, 0.0);
    EXPECT_FALSE(tricks.praise(t0 + 8'100, 1));
    EXPECT_TRUE(tricks.praised.empty());

    tricks.turn(t0 + gap, 0.5, 0.0);
    // The limit is inclusive: 8,000 ms still counts, 8,100 ms does not. The first praise uses up
    // the turn, so the same call again returns nothing.
    EXPECT_EQ(tricks.praise(t0 + gap + 8'000, 1), (TrickResult { false, "spin" }));
    EXPECT_FALSE(tricks.praise(t0 + gap + 8'000, 1));
    EXPECT_EQ(tricks.praised.at("spin"), 1);
}

TEST(Tricks, LearnedAfterFourPraisesOnTwoDays)
{
    Tricks tricks;
    std::int64_t t = t0;
    const auto offerAndPraise = [&](std::int64_t day) {
        // Moves a full gap ahead first, or turn would refuse and there would be nothing to praise.
        t += gap;
        tricks.turn(t, 0.9, 0.0);
        return tricks.praise(t + 1'000, day);
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(offerAndPraise(100), (TrickResult { false, "spin" }));
    // Four praises on day 100 are enough in number but cover a single day; the fifth, on day 101,
    // completes both conditions.
    EXPECT_TRUE(tricks.learned.empty());
    EXPECT_EQ(offerAndPraise(101), (TrickResult { true, "spin" }));
    EXPECT_EQ(tricks.learned, std::vector<std::string> { "spin" });
    EXPECT_EQ(tricks.days.at("spin"), (std::set<std::int64_t> { 100, 101 }));
}

TEST(Tricks, JsonRoundTripAndDamagedTexts)
{
    Tricks tricks;
    tricks.praised = { { "hop", 3 } };
    tricks.days = { { "hop", { 7, 3 } } };
    tricks.learned = { "spin" };
    tricks.lastOfferAt = 42;
    tricks.offers = 5;
    const std::string text = tricks.encode();
    EXPECT_EQ(text, R"({"praised":{"hop":3},"days":{"hop":[3,7]},"learned":["spin"],"lastOfferAt":42,"offers":5})");
    EXPECT_EQ(Tricks::decode(text), tricks);

    EXPECT_EQ(Tricks::decode("not json"), Tricks {});
    EXPECT_EQ(Tricks::decode(""), Tricks {});
    // A part of the wrong inner type ends the reading; what came before stays.
    const Tricks partial = Tricks::decode(R"({"praised":{"hop":2.7},"days":{"hop":["x"]},"learned":["spin"],"offers":3})");
    // 2.7 is cut to 2, while the "x" in days stops the reading before learned and offers, which
    // keep their defaults.
    EXPECT_EQ(partial.praised.at("hop"), 2);
    EXPECT_TRUE(partial.learned.empty());
    EXPECT_EQ(partial.offers, 0);
    EXPECT_EQ(Tricks::learnedOf(R"({"learned":["flip","wave"]})"), (std::vector<std::string> { "flip", "wave" }));
    // Counts, days and times near the 64-bit limits are damage too.
    const Tricks huge = Tricks::decode(R"({"praised":{"a":1,"b":9223372036854775807},"lastOfferAt":-9223372036854775808,"offers":-1})");
    EXPECT_EQ(huge.praised, (decltype(huge.praised) { { "a", 1 } }));
    EXPECT_EQ(huge.lastOfferAt, 0);
    EXPECT_EQ(huge.offers, 0);
    EXPECT_TRUE(Tricks::decode(R"({"days":{"a":[-9223372036854775808]},"learned":["x"]})").learned.empty());
}

}
}
