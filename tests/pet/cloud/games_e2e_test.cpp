/*
 * Plays one session between two devices on one server: friendship, rock-paper-scissors, hot
 * potato, treasure hunt, then the league. The stages share one test because they build on each
 * other: the games need the friendship, and the league totals sum what earlier stages scored, so
 * adding or moving a game changes the expected points. Replies and notes arrive by callback or
 * push stream, so the test polls with waitUntil before it reads them.
 */
#include "tests/pet/cloud/social_device.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

// Two friends on one server play each game once, and the league shows their points.
TEST(GamesOnAServer, EachGameRunsBetweenTwoFriendsAndTheLeagueShowsTheirPoints)
{
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    SocialDevice ann(server, "ann@example.test");
    SocialDevice bo(server, "bo@example.test");
    ann.styleId() = "googly";
    ASSERT_TRUE(ann.signInAndListen());
    ASSERT_TRUE(bo.signInAndListen());
    // Bo adds Ann's code and Ann accepts. befriend returns true only once Bo's list holds Ann, so
    // annAsFriend below has an entry to copy.
    ASSERT_TRUE(befriend(bo, ann));
    const Friend boAsFriend = *ann.friendNamed(bo.uid());
    const Friend annAsFriend = *bo.friendNamed(ann.uid());

    // Rock-paper-scissors: Ann challenges, Bo answers, each side scores it alone.
    EXPECT_EQ(ann.run([&](auto done) { ann.social().send(boAsFriend, "rps", "rock", done); }), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !bo.social().rpsWaiting().empty(); }, 10'000));
    // The outer optional tells that the callback ran; the inner one is its text, empty here
    // because the answer went through.
    std::optional<std::pair<int, std::optional<std::string>>> answered;
    bo.social().answerRps(bo.social().rpsWaiting().front(), "paper",
        [&](int result, std::optional<std::string> text) { answered.emplace(result, text); });
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }, 10'000));
    EXPECT_EQ(*answered, std::make_pair(1, std::optional<std::string>()));
    EXPECT_TRUE(bo.social().rpsWaiting().empty());
    ASSERT_TRUE(waitUntil([&] { return !ann.games.empty(); }, 10'000));
    EXPECT_EQ(ann.games.front().mine, "rock");
    EXPECT_EQ(ann.games.front().theirs, "paper");
    // The same game from Ann's side: Bo's 1 is her -1, and a tally puts its owner's wins first, so
    // hers reads 0 to 1 and his 1 to 0.
    EXPECT_EQ(ann.games.front().result, -1);
    EXPECT_EQ(ann.games.front().tally, "0\u20131");
    EXPECT_EQ(bo.social().tallyLine(ann.uid()), "1\u20130");

    // Hot potato: Ann starts one and passes it to Bo, who cannot pass it back.
    EXPECT_EQ(ann.run([&](auto done) { ann.services().potatoes().pass(boAsFriend, done); }), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !bo.services().potatoes().all().empty(); }, 10'000));
    const Potato held = bo.services().potatoes().all().front();
    EXPECT_EQ(held.chain, 1);
    EXPECT_EQ(held.seen, std::vector<std::string> { ann.uid() });
    // A time above zero means the potato is in hand with its clock running; one that waits behind
    // another has 0.
    EXPECT_GT(held.until, 0);
    EXPECT_EQ(bo.run([&](auto done) { bo.services().potatoes().pass(annAsFriend, done); }),
        bo.social().shown(ann.uid(), annAsFriend.name) + " has had this one.");

    // Treasure hunt: Ann's pet buries for Bo, and Bo digs until the day's digs are spent.
    bool loaded = false;
    ann.services().hunt().load({ "pebble", "leaf", "gem" }, [&](const auto&) { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 10'000));
    std::optional<std::vector<std::string>> buried;
    ann.services().hunt().buryForFriends({ { "pebble", 3 }, { "leaf", 1 }, { "gem", 1 } }, "googly",
        [&](std::vector<std::string> names) { buried = names; });
    ASSERT_TRUE(waitUntil([&] { return buried.has_value(); }, 10'000));
    EXPECT_EQ(buried->size(), 1u);
    // The flag is used again and must be cleared, or the next wait would end before Bo's state has
    // loaded.
    loaded = false;
    bo.services().hunt().load({}, [&](const auto&) { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 10'000));
    ASSERT_TRUE(bo.services().hunt().state());
    ASSERT_EQ(bo.services().hunt().state()->open().size(), 1u);
    EXPECT_EQ(bo.services().hunt().state()->open().front().from, ann.uid());
    EXPECT_EQ(bo.services().hunt().state()->open().front().pet, "googly");
    std::string lastText;
    // The loop stops at the first refusal. If all seven digs succeeded, lastText would stay empty
    // and the check after the loop would fail, so the day's limit must be reached by the seventh
    // dig.
    for (int cell = 0; cell < 7; ++cell) {
        std::optional<Result<DigResult>> dug;
        bo.services().hunt().dig(ann.uid(), cell, {}, [&](Result<DigResult> result) { dug = std::move(result); });
        ASSERT_TRUE(waitUntil([&] { return dug.has_value(); }, 10'000));
        if (!*dug) {
            lastText = dug->failure().message;
            break;
        }
        const std::string r = (*dug)->result;
        EXPECT_TRUE(r.rfind("find:", 0) == 0 || r == "hot" || r == "warm" || r == "cold") << r;
        EXPECT_EQ(bo.services().hunt().state()->patches.front().dug.at(cell), r);
    }
    EXPECT_EQ(lastText, "No more digs today. Back tomorrow.");

    // The league: Ann's potato (2) and a heart (1); Bo's win (3) and whatever he dug up.
    EXPECT_EQ(ann.run([&](auto done) { ann.social().send(boAsFriend, "heart", std::nullopt, done); }), std::nullopt);
    std::optional<LeagueTable> table;
    // Points may reach the table later than the calls that earn them, so every round loads it
    // afresh. Bo's total has only a lower bound, because what he digs up is not fixed.
    ASSERT_TRUE(waitUntil([&] {
        bool done = false;
        ann.services().league().load({ bo.uid() }, [&](const std::optional<LeagueTable>& loaded) {
            table = loaded;
            done = true;
        });
        return waitUntil([&] { return done; }, 5'000) && table && table->points[ann.uid()] == 3 && table->points[bo.uid()] >= 3;
    }, 10'000)) << (table ? "Ann " + std::to_string(table->points[ann.uid()]) + ", Bo " + std::to_string(table->points[bo.uid()]) : "no table");
    EXPECT_EQ(table->me, ann.uid());
    EXPECT_GT(table->ends, SystemClock::instance().nowMs());
}

}
}
