/*
 * Checks the rules of the games in two layers. The plain tests feed values to static helpers and
 * record types and need no server. The fixture signs a real device in to a PemmoServer but points
 * its store and backend at two scripted loopback servers, so a test can choose replies, delays and
 * failures, then read back the requests that were sent. Potatoes there run on a fake clock, so an
 * hour passes by setting a number, while network waits still take real time.
 */
#include "tests/pet/cloud/social_device.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

TEST(RockPaperScissors, PaperBeatsRockScissorsBeatPaperRockBeatsScissors)
{
    struct Case {
        const char* mine;
        const char* theirs;
        int result;
    };
    // Results are from the side of the first hand. The last two rows hold a hand that is not in
    // the game, unknown or empty; that scores 0 like a draw instead of failing.
    const Case cases[] = {
        { "paper", "rock", 1 }, { "rock", "paper", -1 }, { "scissors", "rock", -1 }, { "scissors", "paper", 1 },
        { "rock", "scissors", 1 }, { "rock", "rock", 0 }, { "lizard", "rock", 0 }, { "rock", "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Social::rps(c.mine, c.theirs), c.result) << c.mine << " vs " << c.theirs;
}

TEST(LeagueTable, RanksByPointsThenUidAndReadsRepliesSafely)
{
    LeagueTable table;
    // The uids a and b tie on 5 points and are given in reverse order, so the ranking c, a, b
    // shows that the smaller uid comes first in a tie.
    table.points = { { "b", 5 }, { "a", 5 }, { "c", 9 } };
    const auto ranked = table.ranked();
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].first, "c");
    EXPECT_EQ(ranked[1].first, "a");
    EXPECT_EQ(ranked[2].first, "b");

    // Numbers may come in any JSON form: 1.9e3 is read as 1900 and 4.7 is cut to 4. A score that
    // is text, or too large for 64 bits such as 1e300, drops only that player, not the whole
    // table.
    const auto read = League::decode(R"({"me":"u1","ends":1.9e3,"points":{"u1":4.7,"u2":"x","u3":1e300}})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->me, "u1");
    EXPECT_EQ(read->ends, 1900);
    EXPECT_EQ(read->points, (std::map<std::string, std::int64_t> { { "u1", 4 } }));
    EXPECT_FALSE(League::decode("[]"));
}

TEST(PotatoTexts, PassesAndSeenLists)
{
    EXPECT_EQ(Potatoes::passes(1), "1 pass");
    EXPECT_EQ(Potatoes::passes(7), "7 passes");
    // Empty pieces between or after commas are skipped, so they never count as holders.
    EXPECT_EQ(Potatoes::seenOf("a,,b,"), (std::vector<std::string> { "a", "b" }));
    std::string many;
    // Thirty holders go in and twenty come out: the list is capped however long the note's text
    // is.
    for (int i = 0; i < 30; ++i)
        many += "u" + std::to_string(i) + ",";
    EXPECT_EQ(Potatoes::seenOf(many).size(), 20u);
}

TEST(HuntRecords, ReadRepliesAndFollowDigs)
{
    // The first patch leaves out name, dug and done to show the defaults; the second holds one
    // usable cell and one, 99, that is off the patch and must be dropped. Only the first patch
    // counts as open, since the second is done.
    const auto parsed = jsonread::parse(R"({"patches":[{"from":"a","at":5,"until":9,"found":2},
        {"from":"b","name":"Bo","at":7,"dug":[{"cell":3,"r":"hot"},{"cell":99,"r":"x"}],"done":true}],
        "digsLeft":4,"out":[{"to":"c","until":100,"done":false}]})");
    const HuntState state = HuntState::fromJson(*parsed);
    ASSERT_EQ(state.patches.size(), 2u);
    EXPECT_EQ(state.patches[0].name, "A friend");
    EXPECT_TRUE(state.patches[0].dug.empty());
    EXPECT_EQ(state.patches[1].dug, (std::map<int, std::string> { { 3, "hot" } }));
    EXPECT_EQ(state.open().size(), 1u);
    EXPECT_EQ(state.out.at("c"), (HuntOut { 100, false }));

    // withDig leaves the state it is called on as it was and returns a changed copy, in which cell
    // 12 of a's patch holds the answer.
    const HuntState after = state.withDig("a", 12, { "find:gem", 3, 3, false });
    EXPECT_EQ(after.patches[0].found, 3) << "the reply's count, not the old one plus one";
    EXPECT_EQ(after.patches[0].dug.at(12), "find:gem");
    EXPECT_EQ(after.digsLeft, 3);
    // find gives the name after the "find:" prefix, and nothing for a plain hint such as warm.
    EXPECT_EQ((DigResult { "find:gem" }).find(), "gem");
    EXPECT_EQ((DigResult { "warm" }).find(), std::nullopt);
}

// The games against a scripted store and backend, for what a real friend cannot be made to do on cue.
class GamesAgainstAScript : public testing::Test {
protected:
    // The order matters: the store's script must be in place before the device exists, because the
    // device starts its social service at once. The friends must have loaded before a test begins,
    // since what happens to a potato depends on who is a friend.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errors();
        m_store.setScript([this](const ReceivedRequest& request) { return answer(request); });
        m_backend.setFallback(ScriptedReply::json("{}", 404));
        m_device = std::make_unique<SocialDevice>(m_server, "me@example.test", m_store.baseUrl(), m_backend.baseUrl());
        ASSERT_EQ(m_device->signIn(), std::nullopt);
        m_device->social().refresh();
        ASSERT_TRUE(waitUntil([&] { return m_device->friendNamed("u1").has_value(); }));
        // The user id is fixed to "me" here, whatever uid the server gave at sign-in, so the tests
        // can write this user into seen lists.
        m_potatoes = std::make_unique<Potatoes>(m_device->social(), m_device->prefs(), m_clock, [] { return std::optional<std::string>("me"); });
    }

    // Plays the store: the friends list always holds u1 (Ann) and u2 (Bo), every inbox accepts
    // notes, and the rest is a 404. Any other uid is therefore a stranger.
    ScriptedReply answer(const ReceivedRequest& request)
    {
        if (request.method == "GET" && request.path.ends_with("/friends"))
            return ScriptedReply::json(R"({"documents":[{"name":"x/friends/u1","fields":{"name":{"stringValue":"Ann"}}},
                {"name":"x/friends/u2","fields":{"name":{"stringValue":"Bo"}}}]})");
        if (request.method == "POST" && request.path.ends_with("/inbox")) {
            ScriptedReply reply = ScriptedReply::json(R"({"name":"x"})");
            // The delay holds back only the reply. The request is already recorded, so sent()
            // shows a note while its sender still waits.
            reply.headDelayMs = m_sendDelayMs;
            return reply;
        }
        return ScriptedReply::json("{}", 404);
    }

    // The notes sent so far: receiver and fields.
    std::vector<std::pair<std::string, Json>> sent() const
    {
        std::vector<std::pair<std::string, Json>> out;
        for (const auto& request : m_store.requests()) {
            if (request.method != "POST" || !request.path.ends_with("/inbox"))
                continue;
            // Takes off "/inbox", which is 6 characters, so that the last part of the path is the
            // receiver: a path ending in /u2/inbox gives u2.
            const std::string path = request.path.substr(0, request.path.size() - 6);
            const auto body = jsonread::parse(request.body);
            out.emplace_back(path.substr(path.rfind('/') + 1), body ? (*body)["fields"] : Json());
        }
        return out;
    }

    static Note potato(const std::string& from, std::int64_t chain, const std::string& seen, const std::string& kind = "potato")
    {
        Note note;
        note.from = from;
        note.name = from == "u1" ? "Ann" : "Bo";
        note.kind = kind;
        note.chain = chain;
        note.seen = seen;
        return note;
    }

    // Waits for the pass to finish. An empty result means it was sent; otherwise it is the text
    // that says why not.
    std::optional<std::string> pass(const Friend& to)
    {
        return m_device->run([&](auto done) { m_potatoes->pass(to, done); });
    }

    PemmoServer m_server;
    LoopbackServer m_store;
    LoopbackServer m_backend;
    // Only the Potatoes objects read this clock; the device itself runs on the system clock.
    FakeClock m_clock { 1'700'000'000'000 };
    int m_sendDelayMs = 0;
    std::unique_ptr<SocialDevice> m_device;
    // Built from the device's social service and preferences, so it is declared after m_device and
    // is destroyed before it.
    std::unique_ptr<Potatoes> m_potatoes;
};

TEST_F(GamesAgainstAScript, APotatoPoppedOnArrivalTellsOnlyItsHoldersThatAreFriends)
{
    // A chain of 20 pops at once instead of coming into hand. The sender u1 is not in the seen
    // list, so no note goes to u1 either.
    m_potatoes->take(potato("u1", 20, "me,u2,stranger,u2"));
    EXPECT_TRUE(m_potatoes->all().empty());
    ASSERT_TRUE(waitUntil([&] { return !sent().empty(); }));
    // The first note is already there; the extra time lets a wrong second one arrive before the
    // count.
    spinEvents(200);
    const auto notes = sent();
    ASSERT_EQ(notes.size(), 1u) << "only Bo: not this user, not a stranger, not twice";
    EXPECT_EQ(notes[0].first, "u2");
    EXPECT_EQ(notes[0].second["kind"]["stringValue"], "popped");
    EXPECT_EQ(notes[0].second["chain"]["integerValue"], "20");
}

// The friends are told one after the other; when an answer never comes, the rest of the
// list goes with the send that waited for it (LeakSanitizer finds anything left behind).
TEST_F(GamesAgainstAScript, TellingOfAPopThatNeverHearsBackLeavesNothingBehind)
{
    m_sendDelayMs = 60'000;
    m_potatoes->take(potato("u1", 20, "u1,u2"));
    // Waits until the first note is on its way, so the teardown below happens in the middle of the
    // list, with u2 still to be told.
    ASSERT_TRUE(waitUntil([&] { return sent().size() == 1; }));
    m_potatoes.reset();
    m_device.reset();
}

TEST_F(GamesAgainstAScript, APotatoFromAFriendAtOffGoesBackUnlessThisUserHeldIt)
{
    m_device->social().setCircle(m_device->social().circle().withLevel("u2", "off"));
    // This user is not in the seen list, so the potato returns to its sender with chain and list
    // unchanged, as if it had never come.
    m_potatoes->take(potato("u2", 3, "u1,u2"));
    EXPECT_TRUE(m_potatoes->all().empty());
    ASSERT_TRUE(waitUntil([&] { return !sent().empty(); }));
    EXPECT_EQ(sent()[0].first, "u2");
    EXPECT_EQ(sent()[0].second["chain"]["integerValue"], "3");
    EXPECT_EQ(sent()[0].second["seen"]["stringValue"], "u1,u2");

    // The sender is still at off, but "me" is in the list, so this one is kept and its clock
    // starts.
    m_potatoes->take(potato("u2", 4, "me,u1"));
    ASSERT_EQ(m_potatoes->all().size(), 1u);
    EXPECT_EQ(m_potatoes->all()[0].until, m_clock.nowMs() + Potatoes::holdMs);
    m_potatoes->take(potato("u1", 2, "u2"));
    ASSERT_EQ(m_potatoes->all().size(), 2u);
    EXPECT_EQ(m_potatoes->all()[1].until, 0) << "the second waits behind the first";
    // The pass takes the potato in hand, whose list already names u1. The refusal changes nothing:
    // one is still in hand and one queued.
    EXPECT_EQ(pass({ "u1", "Ann", "" }), "Ann has had this one.");
    EXPECT_EQ(m_potatoes->state().queued, 1);
}

TEST_F(GamesAgainstAScript, PassingDropsThePotatoItPassedEvenWhenAnotherCameIntoHand)
{
    // With nothing in hand, a pass starts a potato of its own: chain 1, with this user as the only
    // holder.
    EXPECT_EQ(pass({ "u1", "Ann", "" }), std::nullopt) << "a new potato";
    EXPECT_EQ(sent().back().second["seen"]["stringValue"], "me");
    EXPECT_EQ(sent().back().second["chain"]["integerValue"], "1");

    m_potatoes->take(potato("u1", 5, "u1"));
    m_potatoes->take(potato("u2", 7, "u2"));
    const std::int64_t first = m_potatoes->all()[0].chain;
    ASSERT_EQ(first, 5);
    // Half a second of delay keeps the pass under way while the clock moves. The pass helper would
    // wait for the end, so the call is made directly.
    m_sendDelayMs = 500;
    std::optional<std::optional<std::string>> passed;
    m_potatoes->pass({ "u2", "Bo", "" }, [&](const std::optional<std::string>& text) { passed = text; });
    // While the pass is on its way, the potato in hand pops and the next comes into hand.
    m_clock.advance(Potatoes::holdMs);
    // The clock stands exactly at the end of the hold time, which is enough to pop.
    const auto tick = m_potatoes->tick(false, 60'000);
    ASSERT_TRUE(tick && tick->popped);
    EXPECT_EQ(tick->popped->chain, 5);
    ASSERT_TRUE(waitUntil([&] { return passed.has_value(); }, 5'000));
    EXPECT_EQ(*passed, std::nullopt);
    // The finished pass must remove the potato it sent, chain 5, and not whatever is in hand by
    // then; otherwise chain 7 would be lost.
    ASSERT_EQ(m_potatoes->all().size(), 1u) << "the potato that came into hand stays";
    EXPECT_EQ(m_potatoes->all()[0].chain, 7);
}

TEST_F(GamesAgainstAScript, ThePotatoClockWarnsTwiceAndPausesWithThePet)
{
    m_potatoes->take(potato("u1", 1, "u1"));
    const std::int64_t until = m_potatoes->all()[0].until;
    struct Step {
        std::int64_t leftMinutes;
        std::optional<std::int64_t> warning;
    };
    // The warnings come at 15 and 5 minutes, once each: the tick at 14 stays silent because 15 has
    // been given, and the one at 4 because 5 has.
    const Step steps[] = { { 16, std::nullopt }, { 15, 15 }, { 14, std::nullopt }, { 5, 5 }, { 4, std::nullopt } };
    for (const Step& step : steps) {
        m_clock.set(until - step.leftMinutes * 60'000);
        const auto tick = m_potatoes->tick(false, 60'000);
        EXPECT_EQ(tick ? std::optional<std::int64_t>(tick->minutes) : std::nullopt, step.warning) << step.leftMinutes;
    }
    // The first argument says the pet is away and the second how much time has gone by since the
    // last tick; that time is added to the deadline.
    EXPECT_FALSE(m_potatoes->tick(true, 60'000));
    EXPECT_EQ(m_potatoes->all()[0].until, until + 60'000) << "the hour stops while the pet is away";

    Potatoes fresh(m_device->social(), m_device->prefs(), m_clock, [] { return std::optional<std::string>("me"); });
    fresh.load();
    ASSERT_EQ(fresh.all().size(), 1u) << "kept in the preferences";
    // Both warnings are stored with the potato, so a restart does not repeat them.
    EXPECT_EQ(fresh.all()[0].warned, 2);

    // A first tick with three minutes left warns once, and no earlier warning follows.
    Potatoes late(m_device->social(), m_device->prefs(), m_clock, [] { return std::optional<std::string>("me"); });
    late.take(potato("u2", 1, "u2"));
    ASSERT_EQ(late.all().size(), 1u);
    const std::int64_t lateUntil = late.all()[0].until;
    m_clock.set(lateUntil - 3 * 60'000);
    // Three minutes is past both warning marks, yet one tick gives one warning, with the minutes
    // really left. Both marks then count as given, so two minutes brings nothing.
    const auto warned = late.tick(false, 0);
    ASSERT_TRUE(warned);
    EXPECT_EQ(warned->minutes, 3);
    m_clock.set(lateUntil - 2 * 60'000);
    EXPECT_FALSE(late.tick(false, 60'000));
}

TEST_F(GamesAgainstAScript, DigFailuresReadAsTheirTexts)
{
    Hunt& hunt = m_device->services().hunt();
    struct Case {
        int status;
        std::string body;
        std::string text;
    };
    // 429, 404 and 409 have texts of their own. A server error reads the same with or without a
    // body, and a 200 that is not JSON is a failure too.
    const Case cases[] = {
        { 429, "", "No more digs today. Back tomorrow." },
        { 404, R"({"error":"gone"})", "This patch has gone." },
        { 409, "", "Already dug there." },
        { 500, R"({"error":"boom"})", "Could not dig. The cloud server had a problem. Try again later." },
        { 500, "", "Could not dig. The cloud server had a problem. Try again later." },
        { 200, "not json", "Could not dig. The cloud server\u2019s answer could not be read." },
    };
    // The script reads this variable at each request, so every case only has to replace it.
    ScriptedReply digReply;
    m_backend.setScript([&](const ReceivedRequest& request) {
        return request.path == "/v1/hunt/dig" ? digReply : ScriptedReply::json("{}", 404);
    });
    for (const Case& c : cases) {
        digReply = ScriptedReply::json(c.body, c.status);
        std::optional<Result<DigResult>> result;
        hunt.dig("u1", 3, { "pebble" }, [&](Result<DigResult> dug) { result = std::move(dug); });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        ASSERT_FALSE(result->isOk()) << c.status;
        // The user reads what happened and what to do; what the server said goes to the log.
        EXPECT_TRUE(result->failure().message.starts_with(c.text)) << result->failure().message;
    }
    digReply = ScriptedReply::json(R"({"r":"find:gem","digsLeft":2,"found":1,"done":false})");
    std::optional<Result<DigResult>> found;
    hunt.dig("u1", 3, { "pebble" }, [&](Result<DigResult> dug) { found = std::move(dug); });
    ASSERT_TRUE(waitUntil([&] { return found.has_value(); }));
    ASSERT_TRUE(found->isOk());
    EXPECT_EQ((*found)->find(), "gem");
    EXPECT_FALSE(hunt.state()) << "a dig before any load leaves the state empty";
    const auto requests = m_backend.requests();
    // Every case above sent a dig as well, so the search runs from the back to find the latest.
    const auto dig = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.path == "/v1/hunt/dig"; });
    ASSERT_NE(dig, requests.rend());
    const auto body = jsonread::parse(dig->body);
    ASSERT_TRUE(body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body->items())
        keys.push_back(key);
    // The keys are compared as a list, so their order in the body is checked along with their
    // names.
    EXPECT_EQ(keys, (std::vector<std::string> { "from", "cell", "tz", "have" }));
}

TEST_F(GamesAgainstAScript, BuriesForFriendsWithTheNameCutAndOnlyKnownFinds)
{
    Hunt& hunt = m_device->services().hunt();
    m_backend.setScript([](const ReceivedRequest& request) {
        // Bo's patch in "out" is not done and ends far in the future, so he must be passed over
        // when finds are buried.
        if (request.path == "/v1/hunt")
            return ScriptedReply::json(R"({"patches":[],"digsLeft":6,"out":[{"to":"u2","until":9e15,"done":false}]})");
        if (request.path == "/v1/hunt/bury")
            return ScriptedReply::json("{}");
        return ScriptedReply::json("{}", 404);
    });
    const auto buries = [&] {
        std::vector<ReceivedRequest> out;
        for (const auto& request : m_backend.requests()) {
            if (request.path == "/v1/hunt/bury")
                out.push_back(request);
        }
        return out;
    };
    bool loaded = false;
    hunt.load({ "pebble" }, [&](const std::optional<HuntState>&) { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    ASSERT_TRUE(hunt.state());

    std::optional<std::vector<std::string>> names;
    // Burying needs three different known finds. moonRock is not known and the second pebble adds
    // no kind, which leaves pebble and gem.
    hunt.buryForFriends({ { "pebble", 2 }, { "moonRock", 1 }, { "gem", 1 } }, "googly", [&](std::vector<std::string> n) { names = n; });
    ASSERT_TRUE(waitUntil([&] { return names.has_value(); }));
    EXPECT_TRUE(names->empty());
    EXPECT_TRUE(buries().empty()) << "two known finds are too few to bury";

    const std::string cat = "\xF0\x9F\x90\xB1";
    // The emoji is four bytes long and follows 39 letters. It does not fit whole, so it is dropped
    // with the tail and the 39 letters remain.
    m_device->prefs().put("cloud.name", std::string(39, 'n') + cat + "tail");
    // Without this the next wait would end at once on the earlier, empty answer.
    names.reset();
    hunt.buryForFriends({ { "pebble", 2 }, { "leaf", 1 }, { "gem", 1 } }, "googly", [&](std::vector<std::string> n) { names = n; });
    ASSERT_TRUE(waitUntil([&] { return names.has_value(); }));
    EXPECT_EQ(*names, std::vector<std::string> { "Ann" }) << "Bo's patch is still open";
    ASSERT_EQ(buries().size(), 1u);
    const auto bury = jsonread::parse(buries().front().body);
    ASSERT_TRUE(bury);
    EXPECT_EQ((*bury)["to"], "u1");
    EXPECT_EQ((*bury)["name"], std::string(39, 'n')) << "the cut never splits the emoji";
    // The pool lists kinds, not pieces: two pebbles, a leaf and a gem make 3, not 4.
    EXPECT_EQ((*bury)["pool"].size(), 3u);
}

}
}
