/*
 * Checks the texts of the menus' report rows: style names, treasures and friends, the week's
 * league, and how long ago something was. Most tests pass the built items through one helper,
 * which checks that a row cannot be picked and returns its label, so comparing the labels covers
 * both.
 */
#include "pet/desk/menus/menu_reports.h"

#include "pet/mind/finds.h"
#include "pet/mind/friend_visits.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using menu_reports::LeagueStanding;

std::vector<std::string> labels(const std::vector<MenuItem>& items)
{
    std::vector<std::string> texts;
    for (const MenuItem& item : items) {
        // A non-fatal check, because googletest's ASSERT macros work only in functions that return
        // void.
        EXPECT_FALSE(item.isEnabled()) << item.label << " is an information line";
        texts.push_back(item.label);
    }
    return texts;
}

TEST(MenuReports, FamilyGlyphsAndStyleLabels)
{
    struct Case {
        const char* id;
        const char* glyph;
        const char* label;
    };
    // A number at the end does not hide the family: valentine3 and pine12 still get their glyphs.
    // An unknown id gets the general glyph and is its own label. A null label means the label is
    // not checked.
    const Case cases[] = {
        { "valentine3", "💗", nullptr },
        { "cat_eye", "🐱", nullptr },
        { "puff", "☁️", nullptr },
        { "pine12", "🎄", nullptr },
        { "nobody7", "👯", "nobody7" },
        { "custom", "👯", "Doodle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(menu_reports::familyGlyph(c.id), c.glyph);
        if (c.label) {
            EXPECT_EQ(menu_reports::styleLabelOf(c.id, "Doodle"), c.label);
        }
    }
    EXPECT_EQ(menu_reports::styleLabelOf("custom", ""), "Yours");
}

TEST(MenuReports, TreasuresCountKindsMilestonesAndFriends)
{
    const Finds none;
    EXPECT_EQ(labels(menu_reports::treasureItems(none, {}, Friends {}, "")),
        (std::vector<std::string> { "Found 0 of 47", "-", "No friends round yet" }));

    const Finds finds = Finds::decode("", "star:1:10,carrot:3:20,bell:3:30");
    const Friends friends = Friends::of({ { "valentine3", FriendRecord { .visits = 1 } }, { "nobody7", FriendRecord { .visits = 4 } } });
    // Rows go by count, not in the order decoded: the star was listed first but found once, so it
    // comes last and shows no "×1". The milestones 30 and 7 come out with the smaller first.
    EXPECT_EQ(labels(menu_reports::treasureItems(finds, { 30, 7 }, friends, "")),
        (std::vector<std::string> {
            "Found 3 of 47",
            "🥕  Carrot  ×3",
            "🔔  Bell  ×3",
            "⭐  Star",
            "-",
            "Together",
            "🎖️  A week",
            "🎖️  A month",
            "-",
            "Friends",
            "💗  " + menu_reports::styleLabelOf("valentine3", "") + "  ·  once",
            "👯  nobody7  ·  4 visits",
        }));
}

TEST(MenuReports, LeagueRowsGiveMedalsOnlyForPoints)
{
    // The stranger has the most points but is no friend and is left out, and Bo is a friend
    // without an entry in points and gets no row.
    LeagueStanding league { .me = "me",
        .points = { { "me", 0 }, { "ann", 5 }, { "stranger", 9 } },
        .friends = { { "ann", "Ann" }, { "bo", "Bo" } },
        .nicknames = {} };
    EXPECT_EQ(labels(menu_reports::leagueRows(league)),
        (std::vector<std::string> { "🥇  Ann · 5", "2.  You · 0", "-", "Notes, games won, treasure dug up. Starts again Monday." }));

    // Bo and the user tie at 0, and "bo" sorts before "me". The nickname is shown in place of the
    // friend's name.
    league.points = { { "me", 0 }, { "bo", 0 }, { "ann", 5 } };
    league.nicknames = { { "bo", "Bobby" } };
    EXPECT_EQ(labels(menu_reports::leagueRows(league)).front(), "🥇  Ann · 5");
    EXPECT_EQ(labels(menu_reports::leagueRows(league))[1], "2.  Bobby · 0") << "equal points go by uid";

    LeagueStanding first { .me = "me", .points = { { "me", 0 }, { "ann", 5 } }, .friends = { { "ann", "Ann" } }, .nicknames = {} };
    first.points = { { "ann", 0 }, { "me", 5 } };
    const std::vector<std::string> rows = labels(menu_reports::leagueRows(first));
    EXPECT_EQ(rows[0], "🥇  You · 5");
    EXPECT_EQ(rows[1], "2.  Ann · 0") << "a medal needs points";

    // Fourteen friends score 100 down to 87. Ten of them get rows, and a divider and the rules
    // make 12.
    LeagueStanding many { .me = "me", .points = {}, .friends = {}, .nicknames = {} };
    for (int i = 0; i < 14; ++i) {
        const std::string uid = "f" + std::to_string(10 + i);
        many.points[uid] = 100 - i;
        many.friends.emplace_back(uid, uid);
    }
    EXPECT_EQ(menu_reports::leagueRows(many).size(), 12u) << "ten places, then the rules";
}

TEST(MenuReports, AgoCountsWholeMinutesHoursAndDays)
{
    constexpr std::int64_t now = 1'700'000'000'000;
    constexpr std::int64_t minute = 60'000;
    struct Case {
        std::int64_t agoMs;
        const char* text;
    };
    // Parts of a unit are dropped: 23 h 59 min reads as 23 h and 25 h as one day. A time in the
    // future reads as "just now".
    const Case cases[] = {
        { 59'000, "just now" },
        { -5 * minute, "just now" },
        { 59 * minute, "59 min ago" },
        { (23 * 60 + 59) * minute, "23 h ago" },
        { 24 * 60 * minute, "1 day(s) ago" },
        { 25 * 60 * minute, "1 day(s) ago" },
        { 3 * 24 * 60 * minute + 5, "3 day(s) ago" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu_reports::ago(now - c.agoMs, now), c.text) << c.agoMs;
}

}
}
