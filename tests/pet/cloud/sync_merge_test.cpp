/*
 * Tests how the habits of two devices are merged, as encoded text in and encoded text out. One
 * test takes the simpler habits a row at a time; the other fills both sides with finds to reach
 * the limit on recent ones.
 */
#include "pet/cloud/sync_merge.h"

#include "pet/mind/finds.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Recent finds as the store writes them, for ids of the find table.
std::string findsText(int count, std::int64_t fromMs, std::size_t idOffset)
{
    // Ids wrap round the table, and stamps rise by 1 ms from fromMs, so each find can be told by
    // its time.
    Finds finds;
    for (int i = 0; i < count; ++i)
        (void)finds.add(std::string(findTable[(idOffset + static_cast<std::size_t>(i)) % findTable.size()].id), fromMs + i);
    return finds.encode();
}

TEST(SyncMerge, MergesEachHabitEntryByEntry)
{
    struct Case {
        const char* what;
        const char* habit;
        std::string local;
        std::string other;
        std::string merged;
    };
    // In the first row the count 4 comes from the other side, the visit at 500 and its beat from
    // this one. "soon" is no number and is dropped.
    const std::vector<Case> cases {
        { "friend visits: the larger count, the later visit", "friends", "robot:2:500:1", "robot:4:400:2", "robot:4:500:1" },
        { "a friend only there is taken", "friends", "robot:2:500:1", "owl:1:9:0", "robot:2:500:1,owl:1:9:0" },
        { "equal visits keep this device's beat", "friends", "robot:2:500:1", "robot:1:500:3", "robot:2:500:1" },
        { "milestones: a set of days", "milestones", "7,30", "30,100,soon", "7,30,100" },
        { "diary: the union by time", "diary", "hello:x|10,pet:y|30", "pet:y|30,nap:z|20", "hello:x|10,nap:z|20,pet:y|30" },
    };
    for (const auto& c : cases) {
        // One habit goes in on each side, yet the result holds all five.
        const HabitMap merged = sync_merge::mergeHabits({ { c.habit, c.local } }, { { c.habit, c.other } });
        EXPECT_EQ(merged.at(c.habit), c.merged) << c.what;
        EXPECT_EQ(merged.size(), 5u) << c.what;
    }
}

TEST(SyncMerge, FindsKeepTheLatestFortyAndTalliesTheirBest)
{
    const std::string id(findTable[0].id);
    // Stamps run from 1000 to 1029 here and from 5000 to 5029 there. The latest 40 are all 30 of
    // the other side and this side's last ten, from 1020.
    const HabitMap local { { "finds", findsText(30, 1000, 0) }, { "tally", id + ":3:1000" } };
    const HabitMap other { { "finds", findsText(30, 5000, 30) }, { "tally", id + ":5:2000" } };
    const HabitMap merged = sync_merge::mergeHabits(local, other);
    const Finds finds = Finds::decode(merged.at("finds"), merged.at("tally"));
    ASSERT_EQ(finds.recent().size(), 40u);
    EXPECT_EQ(finds.recent().front().ms, 1020) << "the 40 latest of the 60";
    EXPECT_EQ(finds.recent().back().ms, 5029);
    ASSERT_FALSE(finds.tally().empty());
    // The tally takes the larger count, 5, and the earlier time, 1000.
    EXPECT_EQ(finds.tally().front(), (FindTally { id, 5, 1000 }));
}

}
}
