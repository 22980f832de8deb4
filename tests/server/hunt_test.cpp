/*
 * Tests the digging game at two levels. The HuntRules cases call the hunt functions directly on
 * fixed inputs, while the HuntRoutes cases send requests through an in-process Router over an
 * SQLite file, so rows written by one call are seen by the next within the same test. One
 * variable, m_nowMs, drives both the server's clock and the expiry of the callers' tokens, and a
 * test moves through minutes and days by adding to it. A dig needs a patch, so the route cases
 * begin with bury().
 */
#include "pet/mind/finds.h"
#include "server/database.h"
#include "server/hunt.h"
#include "server/hunt_routes.h"
#include "server/league.h"
#include "server/public_origin.h"
#include "server/push_hub.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/token_signer.h"
#include "toolkit/random.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo::server {
namespace {

using json = nlohmann::json;

constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t dayMs = 86'400'000;
// 2024-03-04 13:59 UTC: 23:59 in a zone ten hours east.
constexpr std::int64_t beforeMidnightEast = 1'709'560'740'000;

TEST(HuntRules, HintsFollowTheNearestFindNotYetDug)
{
    // Cells number a six by six patch row by row: cell 7 is row 1, column 1, and cell 35 is row 5,
    // column 5. With distance as the larger of the row and column differences, cell 15 (row 2,
    // column 3) is 3 from both finds. Once cell 0 is dug, cell 7 is measured against 35 alone, 4
    // away, and turns from hot to cold.
    const std::map<int, std::string> finds { { 0, "pebble" }, { 35, "gem" } };
    struct Case {
        int cell;
        std::set<int> dug;
        const char* hint;
    };
    const Case cases[] = {
        { 7, {}, "hot" },    // diagonal to cell 0
        { 14, {}, "warm" },  // two rows and columns away
        { 15, {}, "cold" },  // three away from both
        { 7, { 0 }, "cold" }, // cell 0 is dug out; 35 is far
        { 28, { 0 }, "hot" }, // beside 35
    };
    for (const Case& c : cases)
        EXPECT_EQ(hunt::hint(finds, c.dug, c.cell), c.hint) << c.cell;
}

TEST(HuntRules, BuriesFourFindsInFourCellsFromTheKnownPool)
{
    // The fixed seed makes a failure repeatable. The pools hold five, one and two ids, so the
    // expected number of distinct kinds is 4, 1 and 2: a pool smaller than the four cells has to
    // repeat itself, a larger one must not.
    Random random(7);
    for (const std::vector<std::string>& pool : std::vector<std::vector<std::string>> {
             { "pebble", "gem", "leaf", "acorn", "sock" }, { "pebble" }, { "gem", "leaf" } }) {
        const auto patch = hunt::bury(pool, {}, random);
        EXPECT_EQ(patch.size(), 4u);
        std::set<std::string> kinds;
        for (const auto& [cell, id] : patch) {
            EXPECT_GE(cell, 0);
            EXPECT_LT(cell, 36);
            EXPECT_NE(std::find(pool.begin(), pool.end(), id), pool.end()) << id;
            kinds.insert(id);
        }
        EXPECT_EQ(kinds.size(), std::min<std::size_t>(4, pool.size())) << "a find comes twice only when the pool runs out";
    }
    // Odd places hold an id that must not come through, even places walk the table of finds and
    // wrap round at findCount. The list therefore tests three things at once: unknown ids are
    // dropped, repeats collapse, and 250 claims stay within the limit of 200.
    std::vector<std::string> claimed(250, "pebble");
    for (int i = 0; i < 250; ++i)
        claimed[static_cast<std::size_t>(i)] = i % 2 ? "moonRock" : std::string(pemmo::findTable[static_cast<std::size_t>(i % pemmo::findCount)].id);
    const auto known = hunt::knownFinds(claimed, 200);
    EXPECT_LE(known.size(), 200u);
    EXPECT_EQ(std::count(known.begin(), known.end(), "moonRock"), 0);
    EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), known.size()) << "each id once";
}

TEST(HuntRules, LocalDaysAndShownNames)
{
    // The offset is in minutes east of UTC. At 13:59 UTC an offset of 600 gives 23:59 on the same
    // date, so both day numbers agree; two minutes later it is 00:01 on the next date there but
    // only 14:01 in UTC.
    EXPECT_EQ(hunt::localDay(beforeMidnightEast, 600), hunt::localDay(beforeMidnightEast, 0));
    EXPECT_EQ(hunt::localDay(beforeMidnightEast + 2 * minuteMs, 600), hunt::localDay(beforeMidnightEast, 600) + 1);
    EXPECT_EQ(hunt::localDay(beforeMidnightEast + 2 * minuteMs, 0), hunt::localDay(beforeMidnightEast, 0));
    // One millisecond before the epoch belongs to day -1. Plain integer division would round
    // towards zero and give day 0, so this holds the function to rounding down.
    EXPECT_EQ(hunt::localDay(-1, 0), -1);
    const std::string cat = "\xF0\x9F\x90\xB1";
    // The cat is one character of four UTF-8 bytes and two UTF-16 units. Counted in UTF-16 units,
    // 39 letters and the cat make 41 and the cat is dropped whole, while 38 letters and the cat
    // make exactly 40 and only the "b" goes. A name must not end in half a character.
    EXPECT_EQ(hunt::shownName(std::string(39, 'a') + cat), std::string(39, 'a'));
    EXPECT_EQ(hunt::shownName(std::string(38, 'a') + cat + "b"), std::string(38, 'a') + cat);
    EXPECT_EQ(hunt::shownName("\xFF"), "A friend");
    EXPECT_EQ(hunt::shownName("  "), "A friend");
}

// The hunt's routes on a server in this process, whose clock the test sets.
class HuntRoutes : public testing::Test {
protected:
    HuntRoutes()
        : m_signer(m_dir.filePath("key.pem").toStdString())
        , m_database([this](SqlUse use) { return openSqlite(m_dir.filePath("hunt.db").toStdString(), use); }, 1, 1)
        , m_context { m_database, m_signer, [this] { return m_nowMs; }, m_hub, m_limits, "", m_origin }
    {
        m_router.setCallerCheck([this](const Request& request) { return callerOf(m_context, request); });
        for (auto& route : huntRoutes(m_context))
            m_router.add(std::move(route));
        // Bo has Ann as a friend, so Ann may bury for Bo.
        m_database.write([](SqlConnection& sql) {
            tables::putDocument(sql, { "users/bo/friends/ann", "{}", 0, 0 }, "users/bo/friends");
            tables::putDocument(sql, { "users/cy/friends/ann", "{}", 0, 0 }, "users/cy/friends");
        });
    }

    Response call(const std::string& uid, const std::string& method, const std::string& path, const json& body = nullptr,
        std::multimap<std::string, std::string> query = {})
    {
        // The request goes straight to the router, with no socket or HTTP parser between. The
        // token is signed anew for each call and expires an hour after the test's clock, so a test
        // may jump ahead by days without its callers being signed out.
        Request request;
        request.method = method;
        request.path = path;
        request.query = std::move(query);
        request.headers["authorization"] = "Bearer "
            + m_signer.sign({ { "iss", TokenSigner::issuer }, { "aud", identityAudience }, { "sub", uid }, { "exp", m_nowMs / 1000 + 3600 } });
        request.body = body.is_null() ? "" : body.dump();
        return m_router.answer(request);
    }
    Response bury(const std::string& to)
    {
        // Ann is the sender in every patch made here. The pool has three ids for four cells, so at
        // least one id is buried twice; tests must count finds by cell and not by kind.
        return call("ann", "POST", "/v1/hunt/bury",
            { { "to", to }, { "name", "Ann" }, { "pet", "googly" },
                { "pool", { { { "id", "pebble" }, { "w", 10 } }, { { "id", "gem" }, { "w", 1 } }, { { "id", "leaf" }, { "w", 8 } } } } });
    }
    Response dig(const std::string& uid, int cell, int tz)
    {
        return call(uid, "POST", "/v1/hunt/dig", { { "from", "ann" }, { "cell", cell }, { "tz", tz }, { "have", json::array() } });
    }
    json load(const std::string& uid, int tz)
    {
        return json::parse(call(uid, "GET", "/v1/hunt", nullptr, { { "tz", std::to_string(tz) } }).body);
    }

    // Members are built in this order and destroyed in reverse, whatever the constructor's list
    // says. The directory comes first so that it outlives the database file in it, and the context
    // and router come after the objects they use.
    QTemporaryDir m_dir;
    // Starts at 13:49 UTC. The context's clock is a lambda that reads this member on each call, so
    // a change here takes effect at the next request.
    std::int64_t m_nowMs = beforeMidnightEast - 10 * minuteMs;
    TokenSigner m_signer;
    Database m_database;
    PushHub m_hub;
    RateLimits m_limits;
    PublicOrigin m_origin;
    ServerContext m_context;
    Router m_router;
};

TEST_F(HuntRoutes, BuriesForFriendsOnlyAndOneOpenPatchAtATime)
{
    EXPECT_EQ(bury("bo").status, 200);
    EXPECT_EQ(bury("bo").status, 409) << "the last patch is still open";
    EXPECT_EQ(bury("dee").status, 403) << "Dee has not added Ann";
    EXPECT_EQ(bury("ann").status, 400);
    // Bo's patch is still open at this point, yet the answer is 400 and not 409: a pool without a
    // known find is refused before the open patch is considered.
    EXPECT_EQ(call("ann", "POST", "/v1/hunt/bury", { { "to", "bo" }, { "pool", json::array({ { { "id", "moonRock" } } }) } }).status, 400);
    json tooMany = json::array();
    // 201 entries are one over the limit, and they all carry the same id, so it is the entries
    // that are counted and not the distinct ids. Cy has Ann as a friend and no open patch, which
    // leaves the pool as the only ground for refusal.
    for (int i = 0; i < 201; ++i)
        tooMany.push_back({ { "id", "pebble" } });
    EXPECT_EQ(call("ann", "POST", "/v1/hunt/bury", { { "to", "cy" }, { "pool", tooMany } }).status, 400);

    const json state = load("bo", 0);
    ASSERT_EQ(state["patches"].size(), 1u);
    EXPECT_EQ(state["patches"][0]["from"], "ann");
    EXPECT_EQ(state["patches"][0]["name"], "Ann");
    EXPECT_EQ(state["digsLeft"], hunt::digsPerDay);
    EXPECT_EQ(load("ann", 0)["out"][0]["to"], "bo");
}

TEST_F(HuntRoutes, DigsFindAllFourWithinTheDailyBudgetByLocalDay)
{
    ASSERT_EQ(bury("bo").status, 200);
    EXPECT_EQ(dig("bo", 36, 0).status, 400);
    EXPECT_EQ(dig("cy", 0, 0).status, 404) << "no patch for Cy";
    int finds = 0;
    int dugCells = 0;
    for (int day = 0; day < 6 && finds < 4; ++day) {
        // Cells are dug in rising order from 0. dugCells goes up after each dig and is not reset
        // with the day, so after the inner loop it names the next cell not yet dug.
        for (int i = 0; i < hunt::digsPerDay && finds < 4; ++i, ++dugCells) {
            const auto reply = dig("bo", dugCells, 0);
            ASSERT_EQ(reply.status, 200) << reply.body;
            const json answer = json::parse(reply.body);
            EXPECT_EQ(answer["digsLeft"], hunt::digsPerDay - i - 1);
            const std::string result = answer["r"];
            finds += result.rfind("find:", 0) == 0;
            EXPECT_EQ(answer["found"], finds);
            EXPECT_EQ(answer["done"], finds == 4);
        }
        // With finds still missing, the inner loop can only have ended because the day's digs are
        // used up, so a fresh cell must get 429. After the fourth find that no longer follows, and
        // the check is left out.
        if (finds < 4) {
            EXPECT_EQ(dig("bo", dugCells, 0).status, 429) << "day " << day;
        }
        EXPECT_EQ(dig("bo", 0, 0).status, 409) << "a dug cell is refused before the budget";
        m_nowMs += dayMs;
    }
    EXPECT_EQ(finds, 4);
    EXPECT_EQ(load("bo", 0)["patches"][0]["done"], true);
    // The loop moved the clock on a day after the last dig, so the points are asked for from a day
    // back, the time of that dig.
    const auto points = m_database.read([&](SqlConnection& sql) { return league::points(sql, { "bo" }, m_nowMs - dayMs); });
    EXPECT_GT(points.at("bo"), 0) << "finds score in the league";

    m_nowMs += hunt::patchLifetimeMs;
    EXPECT_TRUE(load("bo", 0)["patches"].empty()) << "the patch has expired";
    EXPECT_EQ(dig("bo", 35, 0).status, 404);
    EXPECT_EQ(bury("bo").status, 200) << "a new one may follow";
}

TEST_F(HuntRoutes, TheBudgetRenewsAtTheDiggersOwnMidnight)
{
    ASSERT_EQ(bury("bo").status, 200);
    ASSERT_EQ(bury("cy").status, 200);
    m_nowMs = beforeMidnightEast;
    for (int cell = 0; cell < hunt::digsPerDay; ++cell) {
        ASSERT_EQ(dig("bo", cell, 600).status, 200);
        ASSERT_EQ(dig("cy", cell, 0).status, 200);
    }
    // Cell 10 is undug and lies past the cells used above, so the refusal can only come from the
    // spent budget and not from a cell already dug.
    EXPECT_EQ(dig("bo", 10, 600).status, 429);
    EXPECT_EQ(dig("cy", 10, 0).status, 429);
    m_nowMs += 2 * minuteMs;
    EXPECT_EQ(load("bo", 600)["digsLeft"], hunt::digsPerDay);
    EXPECT_EQ(dig("bo", 10, 600).status, 200) << "past midnight ten hours east of UTC";
    EXPECT_EQ(dig("cy", 10, 0).status, 429) << "still the same day in UTC";
}
TEST_F(HuntRoutes, AChangedTimeZoneRenewsNoBudget)
{
    ASSERT_EQ(bury("bo").status, 200);
    for (int cell = 0; cell < hunt::digsPerDay; ++cell)
        ASSERT_EQ(dig("bo", cell, 0).status, 200);
    // Zones in which the day has already turned, or not yet begun.
    for (const int tz : { 840, 600, -720 }) {
        // The offset of 840 is the telling case: 13:49 UTC is 03:49 on the next date there, yet
        // the digs already spent still count. A budget keyed on the claimed local date alone would
        // start afresh.
        EXPECT_EQ(dig("bo", 10, tz).status, 429) << "zone " << tz;
        EXPECT_EQ(load("bo", tz)["digsLeft"], 0) << "zone " << tz;
    }
    m_nowMs += dayMs;
    EXPECT_EQ(dig("bo", 10, 0).status, 200) << "a day later the budget is back";
}

TEST_F(HuntRoutes, ADugOutPatchTakesNoMoreDigs)
{
    ASSERT_EQ(bury("bo").status, 200);
    const auto patch = m_database.read([](SqlConnection& sql) { return hunt::patch(sql, "bo", "ann"); });
    ASSERT_TRUE(patch);
    for (const auto& [cell, find] : patch->finds)
        ASSERT_EQ(dig("bo", cell, 0).status, 200);
    ASSERT_TRUE(load("bo", 0)["patches"][0]["done"].get<bool>());
    // Finds the lowest cell without a find. It has not been dug, so the 409 below comes from the
    // finished patch and not from a repeated cell; with four finds the search ends at cell 4 at
    // the latest.
    int empty = 0;
    while (patch->finds.contains(empty))
        ++empty;
    EXPECT_EQ(dig("bo", empty, 0).status, 409);
}

}
}
