/*
 * Checks the table of things a pet can bring home, the weighted choice of one of them, and the
 * record of what was found. A choice filters the table by month and conditions, scales the weights
 * by temperament and by whether the pet already owns the row, and then walks the rows in table
 * order. The record keeps a short list of recent finds beside a tally per id; both travel as
 * separated text, so ids are checked on every way in that is tested here. Table order matters
 * throughout, because the walk, the fallback for unknown ids and several expectations rest on it.
 */
#include "pet/mind/finds.h"

#include <gtest/gtest.h>

#include <set>

namespace pemmo {
namespace {

TEST(FindTable, HasTheFixedShape)
{
    EXPECT_EQ(findTable.size(), 47u);
    std::set<std::string_view> ids;
    for (const FindSpec& row : findTable) {
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_FALSE(row.emoji.empty()) << row.id;
        EXPECT_GT(row.weight, 0.0) << row.id;
        // Bits 1 to 12 stand for the months, so July is bit 7 and bit 0 stays clear. A mask of 0
        // means the row is open all year.
        EXPECT_EQ(row.months & ~0x1FFE, 0) << row.id;
        // Ids go into comma, colon and bar separated texts.
        EXPECT_EQ(row.id.find_first_of(",:| "), std::string_view::npos) << row.id;
    }
    for (const std::string_view id : { "fourLeaf", "shootingStar", "safetyPin", "puzzlePiece", "die", "letter" })
        EXPECT_TRUE(isFindId(id)) << id;
    // The position in the table carries meaning: the first 21 rows are the common ones, and the
    // first 20 of them can be found without any condition.
    for (std::size_t i = 0; i < 21; ++i)
        EXPECT_GT(findTable[i].weight, 1.0) << findTable[i].id;
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(findTable[i].need, FindNeed::none) << findTable[i].id;
}

TEST(FindTable, UnknownIdsReadAsTheFirstRow)
{
    EXPECT_EQ(findById("acorn").emoji, "🌰");
    // An unknown id falls back to the first row instead of failing, so callers that must tell the
    // difference have to ask isFindId.
    EXPECT_EQ(findById("rubberDuck").id, "sprig");
    EXPECT_EQ(findById("").emoji, "🌿");
    EXPECT_FALSE(isFindId("acorn:1"));
    EXPECT_FALSE(isFindId(""));
}

TEST(FindTable, LabelsAndArticles)
{
    struct Case {
        std::string_view id;
        std::string_view label;
        std::string_view withArticle;
    };
    const Case cases[] = {
        { "acorn", "Acorn", "an acorn" },
        { "iceCube", "Ice cube", "an ice cube" },
        { "cherries", "Cherries", "some cherries" },
        { "letter", "A letter", "a letter" },
        { "die", "Dice", "a dice" },
        { "fourLeaf", "Four-leaf clover", "a four-leaf clover" },
        { "rubberDuck", "Rubber duck", "a rubber duck" },
        { "yarnBall", "Yarn ball", "a yarn ball" },
    };
    for (const Case& c : cases) {
        const std::string label = findLabel(c.id);
        EXPECT_EQ(label, c.label);
        std::string lower = label;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The article is worked out from the lowered label, not the id: "cherries" takes "some",
        // and "a letter" already has its article and must not get a second one.
        EXPECT_EQ(findWithArticle(lower), c.withArticle) << c.id;
    }
}

TEST(FindChoice, LeanAndPull)
{
    EXPECT_EQ(findLean("proud", FindKind::shiny), 2.4);
    EXPECT_EQ(findLean("playful", FindKind::food), 1.6);
    EXPECT_EQ(findLean("grumpy", FindKind::shiny), 1.0);
    EXPECT_EQ(findLean("calm", FindKind::food), 1.0);
    EXPECT_DOUBLE_EQ(findPullFor(0), 1.5);
    EXPECT_DOUBLE_EQ(findPullFor(47), 21.5);
    // The pull grows with the square of the share owned: 46 of 47 gives 20 * 0.958 + 1.5, about
    // 20.66. Counts above 47 are held at 47, which gives 21.5.
    EXPECT_NEAR(findPullFor(46), 20.0 * (46.0 / 47) * (46.0 / 47) + 1.5, 1e-12);
    EXPECT_NEAR(findPullFor(46), 20.66, 0.01);
    EXPECT_DOUBLE_EQ(findPullFor(100), 21.5);
}

TEST(FindChoice, OnlyRowsInSeasonAndUnderTheirConditions)
{
    for (int step = 0; step < 200; ++step) {
        const double r = step / 200.0;
        // All three condition flags are off here, so a row with any need must stay out, whatever
        // the draw.
        const FindSpec& july = pickFind("calm", {}, 7, false, false, false, r);
        EXPECT_TRUE(july.months == 0 || (july.months >> 7 & 1) != 0) << july.id;
        EXPECT_EQ(july.need, FindNeed::none) << july.id;
        const FindSpec& wetNight = pickFind("calm", {}, 7, true, false, true, r);
        EXPECT_NE(wetNight.need, FindNeed::snow) << wetNight.id;
    }
    // A draw of 0 takes the first row and one just below 1 takes the last row eligible in July.
    EXPECT_EQ(pickFind("calm", {}, 7, false, false, false, 0.0).id, "sprig");
    EXPECT_EQ(pickFind("calm", {}, 7, false, false, false, 0.999999).id, "carrot");
}

TEST(FindChoice, SnowNeedOpensInWinterOrWhileSnowing)
{
    // Tries 2000 evenly spaced draws. A row whose share of the walk is above 1/2000 cannot slip
    // between two of them, so false means the row is closed as long as its share is not smaller
    // than that.
    const auto canFind = [](std::string_view id, int month, bool snow) {
        for (int step = 0; step < 2000; ++step) {
            if (pickFind("calm", {}, month, false, snow, false, step / 2000.0).id == id)
                return true;
        }
        return false;
    };
    // January opens the snow rows without any snow falling, while in July the flag has to do it.
    EXPECT_TRUE(canFind("snowflake", 1, false));
    EXPECT_FALSE(canFind("snowflake", 7, false));
    EXPECT_TRUE(canFind("snowflake", 7, true));
    EXPECT_FALSE(canFind("shootingStar", 7, false));
}

TEST(FindChoice, AWalkByWeightInTableOrder)
{
    // A temperament without leans, owning everything but the last row: the walk's
    // total is known exactly.
    std::set<std::string> owned;
    for (std::size_t i = 0; i + 1 < findTable.size(); ++i)
        owned.insert(std::string(findTable[i].id));
    double sum = 0.0;
    for (const FindSpec& row : findTable) {
        // Carrot is the last row and the one not owned, so it alone gets the pull for 46 owned
        // rows; the others count with their plain weight.
        if ((row.months == 0 || (row.months >> 7 & 1) != 0) && row.need == FindNeed::none)
            sum += row.weight * (row.id == "carrot" ? findPullFor(46) : 1.0);
    }
    // The last eligible row takes the final share of the walk.
    const double carrotShare = 3.0 * findPullFor(46) / sum;
    EXPECT_EQ(pickFind("friendly", owned, 7, false, false, false, 1.0 - carrotShare / 2).id, "carrot");
    EXPECT_NE(pickFind("friendly", owned, 7, false, false, false, 1.0 - carrotShare - 0.01).id, "carrot");
    // Sprig weighs 10 and comes first, so its stretch ends at 10 / sum. A draw just before that
    // point is sprig and one just after it is pebble.
    EXPECT_EQ(pickFind("friendly", owned, 7, false, false, false, 10.0 / sum - 1e-9).id, "sprig");
    EXPECT_EQ(pickFind("friendly", owned, 7, false, false, false, 10.0 / sum + 1e-9).id, "pebble");
}

TEST(Finds, DecodesItemByItem)
{
    // Bad items are dropped one at a time and the good ones around them survive: an empty id, a
    // time that is no number, an unknown id and an item with one field too many. With no tally
    // text the tally is counted from the recent finds, as count and then time of the first find.
    const Finds finds = Finds::decode("acorn:5,shell:7,acorn:9,:3,leaf:x,rubberDuck:4,acorn:1:2", "");
    ASSERT_EQ(finds.recent().size(), 3u);
    EXPECT_EQ(finds.recent()[2], (FindAt { "acorn", 9 }));
    const std::vector<FindTally> tally { { "acorn", 2, 5 }, { "shell", 1, 7 } };
    EXPECT_EQ(finds.tally(), tally);

    // A given tally is taken as it stands, so the recent acorn adds nothing to its count of 3.
    const Finds kept = Finds::decode("acorn:5", "acorn:2,acorn:2:5:9,shell:1:7,acorn:3:4,x,bad|id:1:2,pebble:1:x");
    const std::vector<FindTally> keptTally { { "shell", 1, 7 }, { "acorn", 3, 4 } };
    EXPECT_EQ(kept.tally(), keptTally);

    // The largest 64-bit number and negative values are refused as times and as counts, which
    // leaves one usable item in each text.
    const Finds extreme = Finds::decode("acorn:9223372036854775807,shell:-4,leaf:7",
        "acorn:9223372036854775807:1,shell:1:-9223372036854775808,leaf:-1:2,pebble:2:3");
    EXPECT_EQ(extreme.recent(), (std::vector<FindAt> { { "leaf", 7 } }));
    EXPECT_EQ(extreme.tally(), (std::vector<FindTally> { { "pebble", 2, 3 } }));

    const Finds empty = Finds::decode("", "");
    EXPECT_TRUE(empty.recent().empty());
    EXPECT_EQ(empty.encode(), "");
    EXPECT_EQ(empty.encodeTally(), "");
    EXPECT_FALSE(empty.favourite());
}

TEST(Finds, EncodesAndRoundTrips)
{
    Finds finds;
    EXPECT_TRUE(finds.add("acorn", 5));
    EXPECT_TRUE(finds.add("shell", 7));
    EXPECT_TRUE(finds.add("acorn", 9));
    EXPECT_EQ(finds.encode(), "acorn:5,shell:7,acorn:9");
    // Each tally item is id, count, time of the first find: acorn was found twice, first at 5.
    EXPECT_EQ(finds.encodeTally(), "acorn:2:5,shell:1:7");
    EXPECT_EQ(Finds::decode(finds.encode(), finds.encodeTally()), finds);
}

TEST(Finds, RefusesIdsThatAreNoFinds)
{
    Finds finds;
    for (const std::string_view id : { "", "acorn,x", "acorn:1", "a|b", "rubberDuck" })
        EXPECT_FALSE(finds.add(id, 1)) << id;
    EXPECT_EQ(finds.encode(), "");
    // The constructor filters both lists just as add does, so no id with a separator reaches the
    // encoded text.
    const Finds built({ { "acorn", 1 }, { "x:1", 2 } }, { { "acorn", 1, 1 }, { "a,b", 1, 1 } });
    EXPECT_EQ(built.encode(), "acorn:1");
    EXPECT_EQ(built.encodeTally(), "acorn:1:1");
}

TEST(Finds, KeepsFortyRecentButTheWholeTally)
{
    Finds finds;
    // This first find is the 41st from the end once the loop is done, so it drops out of the
    // recent list. The tally and the set of owned ids must still know it.
    finds.add("pebble", 1);
    for (int i = 0; i < 40; ++i)
        finds.add("leaf", 10 + i);
    ASSERT_EQ(finds.recent().size(), 40u);
    EXPECT_EQ(finds.recent().front(), (FindAt { "leaf", 10 }));
    EXPECT_EQ(finds.tally().front(), (FindTally { "pebble", 1, 1 }));
    EXPECT_EQ(finds.have(), (std::set<std::string> { "leaf", "pebble" }));
}

TEST(Finds, FavouriteBreaksTiesByTheNewest)
{
    // On equal counts the very last recent find wins if it is one of the tied ids. When it is
    // another id, such as leaf, the tied id that was found first in the list wins, which is why
    // the next two lines differ.
    EXPECT_EQ(Finds::decode("acorn:1,acorn:2,acorn:3,shell:4,shell:5,shell:6", "").favourite(), "shell");
    EXPECT_EQ(Finds::decode("shell:4,shell:5,shell:6,acorn:1,acorn:2,acorn:3,leaf:9", "").favourite(), "shell");
    EXPECT_EQ(Finds::decode("acorn:1,acorn:2,acorn:3,shell:4,shell:5,shell:6,leaf:9", "").favourite(), "acorn");
    EXPECT_EQ(Finds::decode("", "shell:2:1,acorn:1:2").favourite(), "shell");
}

TEST(Finds, RevisitsOldFindsNowAndThen)
{
    constexpr std::int64_t day = 86'400'000;
    constexpr std::int64_t now = 100 * day;
    // Three very old finds and a leaf only half a day old, which is too young to be revisited.
    const Finds finds = Finds::decode("acorn:1,shell:2,acorn:3," + std::to_string(now - day / 2).insert(0, "leaf:"), "");
    // Only 19 hours have passed since the last revisit, so nothing comes up yet.
    EXPECT_FALSE(finds.revisit(now, now - 19 * 3'600'000, 0.2));
    EXPECT_FALSE(Finds::decode("acorn:" + std::to_string(now - 1000), "").revisit(now, 0, 0.2));
    // acorn (the favourite) is among the old finds: half the draws go to it.
    EXPECT_EQ(finds.revisit(now, 0, 0.2), "acorn");
    // Otherwise the draw is spread over acorn, shell, acorn.
    EXPECT_EQ(finds.revisit(now, 0, 0.5), "acorn");
    // The upper half of the draw is stretched over the three old finds: 0.75 becomes 0.5, and 0.5
    // * 3 points at index 1, shell. A draw of 1.0 is held at the last index.
    EXPECT_EQ(finds.revisit(now, 0, 0.75), "shell");
    EXPECT_EQ(finds.revisit(now, 0, 1.0), "acorn");
}

}
}
