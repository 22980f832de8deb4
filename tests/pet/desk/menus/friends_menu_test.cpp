/*
 * Checks the rows that the friends menu builds from a plain FriendsView, with no server and no
 * event loop. A test fills in a view, has friends_menu::items turn it into menu items, and
 * compares labels, ids, ticks and places. The current time is part of the view, so texts that
 * count minutes come out the same on each run.
 */
#include "pet/desk/menus/friends_menu.h"

#include "pet/style/style_name.h"
#include "tests/support/menu_items.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::findItem;
using test::labelsOf;
using test::tickedOf;

constexpr std::int64_t now = 1'700'000'000'000;
constexpr std::int64_t minute = 60'000;

// The code and the user's own name stay unset here, which is why tests starting from this view see
// "…" in their place.
FriendsView oneFriend()
{
    FriendsView view;
    view.nowMs = now;
    view.friends = { Friend { "u-bo", "Bo", "dino2" } };
    return view;
}

TEST(FriendsMenuRows, PotatoMinutesStayWithinOneAndSixty)
{
    struct Case {
        std::int64_t left;
        std::int64_t shown;
    };
    // The figures fit whole minutes left plus one, held between 1 and 60: 29.5 minutes give 30,
    // exactly 30 give 31, and 90 would give 91 but stop at 60. A time already past gives 1.
    const Case cases[] = { { -5 * minute, 1 }, { 0, 1 }, { 29 * minute + 30'000, 30 }, { 30 * minute, 31 }, { 90 * minute, 60 } };
    for (const Case& c : cases)
        EXPECT_EQ(friends_menu::potatoMinutes(now + c.left, now), c.shown) << c.left;
}

TEST(FriendsMenuRows, TheSubmenuOfOneFriend)
{
    FriendsView view = oneFriend();
    view.league = LeagueTable { "u-me", now + minute, { { "u-me", 3 }, { "u-bo", 5 } } };
    const std::vector<MenuItem> items = friends_menu::items(view);
    // The name row ends in two ellipses: one stands for the unknown name, the other belongs to the
    // row's own wording.
    EXPECT_EQ(labelsOf(items),
        (std::vector<std::string> { "Your Code: …", "Friends See You as ……", "Add a Friend…", "-", "Visits From Friends", "🦖  Bo" }))
        << "one friend: no week's league, whatever the table holds";
    EXPECT_EQ(items[0].id, "friendCode");
    EXPECT_EQ(items[1].id, "friendName");
    EXPECT_EQ(items[2].id, "friendAdd");

    // Friends come last in the menu, so with one friend the last item is Bo's submenu.
    const std::vector<MenuItem>& bo = items.back().items;
    EXPECT_EQ(labelsOf(bo), (std::vector<std::string> { "❤️  Send Heart", "👋  Send Wave", "😂  Send Laugh", "🥱  Send Yawn",
                              "🎉  Send Cheer", "🆚  Rock, Paper, Scissors", "😜  Tease", "🥔  Start a Hot Potato", "Visits" }))
        << "nothing found yet: nothing to give";
    EXPECT_EQ(bo[0].id, "friendSend:u-bo:heart");
    EXPECT_EQ(bo[5].items[0].label, "✊  Play Rock");
    EXPECT_EQ(bo[5].items[0].id, "friendSend:u-bo:rps-rock");
    EXPECT_EQ(bo[6].items[4].label, "👻  Boo");
    EXPECT_EQ(bo[6].items[4].id, "friendSend:u-bo:boo");
    EXPECT_EQ(bo[7].id, "friendPotato:u-bo");
}

TEST(FriendsMenuRows, RequestsPotatoChallengesRecentAndGroups)
{
    FriendsView view = oneFriend();
    // The second friend is what brings in the "This Week" row, which the same table did not do for
    // one friend.
    view.friends.push_back(Friend { "u-cy", "Cy", "" });
    view.code = "ABC234";
    view.ownName = "Ann";
    view.league = LeagueTable { "u-me", now + minute, { { "u-me", 3 }, { "u-bo", 5 } } };
    view.asking = { Note { .from = "u-di", .name = "Di", .pet = "" }, Note { .from = "u-ed", .name = "Ed", .pet = "googly" } };
    // Cy is among those who have seen this potato, so Cy's row is disabled while Bo's offers to
    // pass it on. The 90 minutes left show as 60.
    view.potato = PotatoState { .name = "Fay", .chain = 2, .until = now + 90 * minute, .queued = 0, .seen = { "u-fay", "u-cy" } };
    view.challenges = { Note { .from = "u-bo", .name = "Bo", .kind = "rps", .move = "rock" } };
    view.recent = { Received { "gift", "Bo", "dino2", "cookie", now - 5 * minute }, Received { "boo", "Cy", "", "", now } };
    view.circle.groups = { Group { "g1", "Climbers", { "u-bo" } } };
    view.circle.dial = { "u-cy" };
    // The nickname replaces "Bo" in the friend and league rows, while the challenge and the recent
    // line keep the name that came with the note.
    view.circle.names = { { "u-bo", "Bobby" } };
    view.finds = { FindTally { "cookie", 2, now } };

    const std::vector<MenuItem> items = friends_menu::items(view);
    EXPECT_EQ(labelsOf(items),
        (std::vector<std::string> { "This Week", "-", "Your Code: ABC234", "Friends See You as Ann…", "Add a Friend…", "-",
            "👯  Di wants to be friends",
            "👯  Ed (with " + stylename::displayLabel(EyeStyle::googly) + ") wants to be friends", "-",
            "🥔  Hot Potato from Fay · 60 min · Pass It On Below", "-", "✊✋✌️  Bo challenged you", "-", "Recent", "-",
            "Visits From Friends", "👥  Climbers", "👯  Cy", "🦖  Bobby" }))
        << "the friend on the dial comes first";
    // Dividers count as items too, so the indexes below follow the label list above: 6 is Di's
    // request, 11 Bo's challenge, 17 Cy and 18 Bobby.
    EXPECT_EQ(items[0].items.front().label, "🥇  Bobby · 5");
    EXPECT_EQ(items[6].items[0].id, "friendYes:u-di") << "a request is answered by its sender";
    EXPECT_EQ(items[6].items[1].id, "friendNo:u-di");
    EXPECT_EQ(items[11].items[1].id, "friendRps:u-bo:paper");
    EXPECT_EQ(items[11].items[1].label, "✋  Paper");
    EXPECT_EQ(items[13].items[0].label, "🎁 🍪  Bo gave you a cookie · 5 min ago");
    EXPECT_EQ(items[13].items[1].label, "👻  Cy said boo! · just now");
    EXPECT_EQ(items[16].items[0].id, "friendGroup:g1:heart");

    const std::vector<MenuItem>& cy = items[17].items;
    EXPECT_EQ(cy[7].label, "🥔  Has Had This Potato");
    EXPECT_FALSE(cy[7].isEnabled());
    const std::vector<MenuItem>& bo = items[18].items;
    EXPECT_EQ(bo[7].label, "🥔  Pass the Hot Potato");
    EXPECT_EQ(bo[9].label, "-");
    EXPECT_EQ(bo[10].label, "🎁  Give Something It Found");
    EXPECT_EQ(bo[10].items.at(0).label, "🍪  Cookie");
    EXPECT_EQ(bo[10].items.at(0).id, "friendGive:u-bo:cookie");
}

TEST(FriendsMenuRows, VisitLevelsTickTheFriendsOwnOrTheDefault)
{
    FriendsView view = oneFriend();
    view.circle.level = "sometimes";
    // Rebuilds the menu on each call, so a change to the view shows at once. It returns a copy, as
    // the menu it searched is gone when the lambda ends.
    const auto visits = [&] { return findItem(friends_menu::items(view).back().items, "Visits")->items; };
    EXPECT_EQ(tickedOf(visits()), std::vector<std::string> { "Default (Sometimes)" });
    // The default row's id ends with an empty level, the form that clears a friend's own setting.
    EXPECT_EQ(visits()[0].id, "friendLevel:u-bo:");
    EXPECT_EQ(visits()[2].id, "friendLevel:u-bo:rarely");
    view.circle.levels["u-bo"] = "rarely";
    EXPECT_EQ(tickedOf(visits()), std::vector<std::string> { "Rarely" });
    // Bo's own level leaves the general submenu alone, which still ticks the default.
    EXPECT_EQ(tickedOf(findItem(friends_menu::items(view), "Visits From Friends")->items), std::vector<std::string> { "Sometimes" });
}

}
}
