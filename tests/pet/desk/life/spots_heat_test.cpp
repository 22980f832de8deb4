/*
 * Checks where a pet likes to sit and where the screen is busy. Spots holds weighted places:
 * setting the pet down adds weight, carrying it away takes some, and time fades both, so queries
 * are given the current time and fade the weights before comparing them with a limit. Heat adds up
 * seconds in a grid of cells and fades them in the same halving manner. Expected numbers come from
 * the fade formulas, and the decode tests show which text is refused.
 */
#include "pet/desk/life/habits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pemmo {
namespace {

constexpr std::int64_t dayMs = 86'400'000;

TEST(Spots, EmptyKnowsNothing)
{
    const Spots spots;
    EXPECT_FALSE(spots.favourite(0, 0.5));
    EXPECT_FALSE(spots.home(0));
    EXPECT_FALSE(spots.unwelcome(0, 0, 0, 100));
    EXPECT_EQ(spots.encode(), "");
}

// The points lie about 14 apart, inside the radius of 50, so they merge. The old weight fades by
// one day of a five-day half-life before 1 is added, and the place moves three tenths of the way:
// 100 + 0.3 * 10 = 103.
TEST(Spots, SettingDownNearbyMergesAndMovesTowardTheNewPoint)
{
    Spots spots;
    spots.placed(0, 100, 200, 50);
    spots.placed(dayMs, 110, 190, 50);
    ASSERT_EQ(spots.entries().size(), 1u);
    const Spot& spot = spots.entries()[0];
    EXPECT_DOUBLE_EQ(spot.weight, std::exp2(-0.2) + 1);
    EXPECT_DOUBLE_EQ(spot.x, 103);
    EXPECT_DOUBLE_EQ(spot.y, 197);
    EXPECT_EQ(spot.ms, dayMs);
}

TEST(Spots, CarryingAwayFromALikedSpotLowersIt)
{
    Spots spots;
    spots.placed(0, 100, 100, 50);
    spots.placed(0, 100, 100, 50);
    // Twenty away is within the radius, so this takes 1 from the weight of 2 and adds no entry.
    // The later one at 500 finds nothing near and starts a disliked spot of its own.
    spots.shooed(0, 120, 100, 50);
    ASSERT_EQ(spots.entries().size(), 1u);
    EXPECT_DOUBLE_EQ(spots.entries()[0].weight, 1);
    spots.shooed(0, 500, 100, 50);
    ASSERT_EQ(spots.entries().size(), 2u);
    EXPECT_DOUBLE_EQ(spots.entries()[1].weight, -1);
}

TEST(Spots, LikedSpotFadesOutOfFavour)
{
    // Weight 2 falls under 1.5 after log2(4/3) half-lives, about 2.08 days.
    const Spots spots = Spots::decode(std::string("10:20:2.00:0"));
    // The crossing falls near 179.3 million milliseconds, between the second and third rows.
    const struct {
        std::int64_t now;
        bool isCandidate;
    } cases[] = { { 0, true }, { 179'000'000, true }, { 180'000'000, false }, { 10 * dayMs, false } };
    for (const auto& c : cases)
        EXPECT_EQ(spots.favourite(c.now, 0.5).has_value(), c.isCandidate) << c.now;
}

TEST(Spots, FavouriteIsAWeightedPickAmongLikedSpots)
{
    // The middle spot weighs 1, under the 1.5 a favourite needs, so the draw is between weights 2
    // and 3. Of their total of 5, r = 0.4 gives 2.0 and still picks the first; 0.41 gives 2.05 and
    // picks the third.
    const Spots spots = Spots::decode(std::string("1:1:2:0,2:2:1:0,3:3:3:0"));
    const struct {
        double r;
        double x;
    } cases[] = { { 0, 1 }, { 0.39, 1 }, { 0.4, 1 }, { 0.41, 3 }, { 0.9999, 3 } };
    for (const auto& c : cases) {
        const std::optional<DeskPoint> pick = spots.favourite(0, c.r);
        ASSERT_TRUE(pick) << c.r;
        EXPECT_EQ(pick->x, c.x) << c.r;
    }
}

TEST(Spots, HomeIsTheStrongestAndTheEarlierOnATie)
{
    // A home needs a weight of at least 3, and a strong dislike such as -9 does not count towards
    // it.
    const struct {
        const char* text;
        std::optional<double> x;
    } cases[] = {
        { "1:0:3:0,2:0:4:0,3:0:4:0", 2 },
        { "1:0:2.9:0,2:0:-9:0", std::nullopt },
        { "1:0:3:0", 1 },
    };
    for (const auto& c : cases) {
        const std::optional<DeskPoint> home = Spots::decode(std::string(c.text)).home(0);
        EXPECT_EQ(home ? std::optional<double>(home->x) : std::nullopt, c.x) << c.text;
    }
}

TEST(Spots, UnwelcomeNeedsAStronglyDislikedSpotInReach)
{
    // The dislike must reach -1.5, and the distance must be less than the reach: a point exactly
    // 20 away is not refused.
    const struct {
        const char* text;
        double x;
        bool isUnwelcome;
    } cases[] = {
        { "0:0:-1.5:0", 10, true },
        { "0:0:-1.5:0", 20, false },
        { "0:0:-1.4:0", 10, false },
        { "0:0:5:0", 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spots::decode(std::string(c.text)).unwelcome(0, c.x, 0, 20), c.isUnwelcome) << c.text << " " << c.x;
}

TEST(Spots, EleventhSpotEvictsTheWeakestMemory)
{
    // Strength is judged without the sign, so the -5 is the strongest memory here, not the
    // weakest.
    std::string tenStrong;
    for (int i = 0; i < 10; ++i)
        tenStrong += (i ? "," : "") + std::to_string(i * 1000) + ":0:" + (i == 3 ? "-5" : "2") + ":0";

    // Every old spot outweighs the new one: the new one goes.
    Spots spots = Spots::decode(tenStrong);
    spots.placed(0, 50'000, 0, 10);
    ASSERT_EQ(spots.entries().size(), 10u);
    // The -5 was fourth in the text and is now first: trimming leaves the strongest memory at the
    // front, so code must not count on entries keeping their places.
    EXPECT_EQ(spots.entries()[0].weight, -5);
    for (const Spot& spot : spots.entries())
        EXPECT_NE(spot.x, 50'000);

    // A faint old spot goes instead; the disliked one stays.
    Spots faint = Spots::decode(std::string("0:5000:0.5:0"));
    for (int i = 1; i < 10; ++i)
        faint.placed(0, i * 1000, 0, 10);
    // The new spot weighs 1 against the 0.5 of the old one, so the old one is the weakest of
    // eleven.
    faint.placed(0, 50'000, 0, 10);
    ASSERT_EQ(faint.entries().size(), 10u);
    for (const Spot& spot : faint.entries())
        EXPECT_NE(spot.weight, 0.5);
}

TEST(Spots, AClockSetBackDoesNotStrengthenAMemory)
{
    // The spot's time lies ten days ahead of the clock. Taken as a negative age, that would be two
    // half-lives backwards and turn 2 into 8; it counts as no age instead.
    const Spot spot { 0, 0, 2, 10 * dayMs };
    EXPECT_EQ(Spots::decayedWeight(spot, 0), 2);
}

TEST(Spots, EncodesRoundedPlacesAndTwoDecimalWeights)
{
    Spots spots;
    // Halves round away from zero, so 10.5 becomes 11 and -2.5 becomes -3.
    spots.placed(1000, 10.5, -2.5, 10);
    spots.shooed(2000, 300.4, 7, 10);
    EXPECT_EQ(spots.encode(), "11:-3:1.00:1000,300:7:-1.00:2000");
    const Spots back = Spots::decode(spots.encode());
    ASSERT_EQ(back.entries().size(), 2u);
    EXPECT_EQ(back.entries()[0], (Spot { 11, -3, 1, 1000 }));
    EXPECT_EQ(back.encode(), spots.encode());
}

TEST(Spots, DecodeDropsBadPiecesOneByOne)
{
    // Numbers must be plain: "1e3", "nan", "inf" and a leading space are refused, as are values
    // too large. A fractional time is accepted and rounded, 4.6 to 5.
    const struct {
        std::optional<std::string> text;
        std::vector<Spot> entries;
    } cases[] = {
        { std::nullopt, {} },
        { "", {} },
        { "1:2:3", {} },
        { "a:b:c:d", {} },
        { "1:2:3:4:5", {} },
        { "5:6:-1.5:100", { { 5, 6, -1.5, 100 } } },
        { "1:2:3:4,bad,,nan:1:1:1,inf:1:1:1,1e3:1:1:1, 1:1:1:1,5:6:7:8", { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } } },
        { "1:2:3:4.6", { { 1, 2, 3, 5 } } },
        { "99999999999:0:1:0,0:0:1:99999999999999999999", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spots::decode(c.text).entries(), c.entries) << c.text.value_or("(none)");
}

TEST(Spots, DecodeKeepsMoreThanTenEntries)
{
    // The limit of ten is applied when a spot is added, not while reading, so a longer text comes
    // in whole.
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += (i ? "," : "") + std::to_string(i * 100) + ":0:1:0";
    EXPECT_EQ(Spots::decode(text).entries().size(), 12u);
}

TEST(Heat, CellOfFractions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The grid has 12 columns and 8 rows, counted row by row: 0.5, 0.5 is column 6 of row 4, and 4
    // * 12 + 6 = 54. Fractions outside the screen are held to the edge cells, and NaN goes to cell
    // 0.
    const struct {
        double fx;
        double fy;
        int cell;
    } cases[] = {
        { 0, 0, 0 }, { 0.5, 0.5, 54 }, { 0.999, 0.999, 95 }, { 1, 1, 95 },
        { -0.5, 0.5, 48 }, { 2, -1, 11 }, { nan, nan, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Heat::cellOf(c.fx, c.fy), c.cell) << c.fx << "," << c.fy;
}

TEST(Heat, BusyNeedsTenMinutesAndAnEightPercentShare)
{
    // 48 of 600 seconds is exactly 8 percent and is enough. With 599 seconds the cell holds the
    // whole share but the total is short of ten minutes.
    const struct {
        double inCell;
        double elsewhere;
        bool isBusy;
    } cases[] = {
        { 599, 0, false },
        { 48, 552, true },
        { 47.9, 552.1, false },
        { 600, 0, true },
    };
    for (const auto& c : cases) {
        Heat heat;
        heat.see(0, 1000, 0.05, 0.05, c.inCell);
        heat.see(0, 1000, 0.95, 0.95, c.elsewhere);
        EXPECT_EQ(heat.isBusy(0, 0.01, 0.01), c.isBusy) << c.inCell;
        EXPECT_FALSE(heat.isBusy(1, 0.01, 0.01));
    }
}

TEST(Heat, FadesLazilyOnceTheFadeIsWorthDoing)
{
    Heat heat;
    heat.see(2, 1000, 0, 0, 1);
    // Ten seconds is too short to fade, and the fade time stays at 1000, so the wait adds up until
    // a later sample settles it.
    heat.see(2, 11'000, 0, 0, 1);
    EXPECT_EQ(heat.fadedAt(), 1000);
    EXPECT_EQ((*heat.cellsOf(2))[0], 2);

    heat.see(2, 21'000, 0.5, 0.5, 1);
    EXPECT_EQ(heat.fadedAt(), 21'000);
    // The fade comes before the new second is added: cell 0 loses twenty seconds of a three-hour
    // half-life, while the new cell 54 holds a full 1.
    EXPECT_DOUBLE_EQ((*heat.cellsOf(2))[0], 2 * std::exp2(-20'000.0 / 10'800'000.0));
    EXPECT_EQ((*heat.cellsOf(2))[54], 1);
}

TEST(Heat, IgnoresSamplesWithoutSaneSeconds)
{
    Heat heat;
    heat.see(0, 1000, 0, 0, std::numeric_limits<double>::infinity());
    heat.see(0, 1000, 0, 0, -5);
    heat.see(0, 1000, 0, 0, std::numeric_limits<double>::quiet_NaN());
    // A refused sample does not even create the grid, so there is still nothing to return.
    EXPECT_EQ(heat.cellsOf(0), nullptr);
}

}
}
