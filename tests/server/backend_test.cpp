/*
 * Drives a running server over HTTP through what it offers beside the plain store: push streams
 * and nudges, the league, error reports, notes between users and the invite page. Most tests sign
 * users in, act as one of them and then check the effect as another, since the rules are about who
 * may reach whom. Limits are checked by asking up to the limit, once more past it, and then as
 * someone else who must not be held back. The fixture's tests run on both database backends; the
 * stand-alone ones start servers with settings of their own. The push hub is also tested alone,
 * with sinks in place of connections.
 */
#include "server/push_hub.h"
#include "tests/server/push_stream_client.h"
#include "tests/server/store_client.h"

#include <sqlite3.h>

#include <chrono>

namespace pemmo::test {
namespace {

using nlohmann::json;

// Ends with the newline, so a longer event name that merely begins with inbox does not match.
constexpr const char* inboxLine = "event: inbox\n";

// A signed-in user's calls to the backend beside the store.
class BackendClient {
public:
    BackendClient(const std::string& base, const std::string& token)
        : m_store(base, token)
    {
    }
    // Takes the full path from the server's root, such as /v1/league/add, whereas the store
    // client's own post, get and patch take a document path such as users/<uid>/inbox.
    StoreReply post(const std::string& path, const json& body) { return m_store.send("POST", path, body.dump()); }
    StoreReply get(const std::string& path) { return m_store.send("GET", path); }
    StoreClient& store() { return m_store; }

private:
    StoreClient m_store;
};

// A stream whose close, as on a busy network thread, completes only later.
class SlowClosingSink final : public server::StreamSink {
public:
    void send(std::string) override { }
    // Only notes the request. The connection counts as still closing, since the callback given to
    // whenClosed is not run.
    void close() override { isClosing = true; }
    void whenClosed(std::function<void()> closed) override { m_closed = std::move(closed); }

    bool isClosing = false;

private:
    // Kept but not called, so the hub hears of no finished close during the test and has to stop
    // counting a stream once it asks it to close.
    std::function<void()> m_closed;
};

TEST(PushHub, KeepsEightStreamsOfAUserOpenedAllAtOnce)
{
    server::PushHub hub;
    std::vector<std::shared_ptr<SlowClosingSink>> sinks;
    // Twenty streams for one user with room for eight: the hub must ask the first twelve to close.
    // A hub that waited for a close to finish before counting it would go wrong here, as none
    // finishes.
    for (int i = 0; i < 20; ++i) {
        sinks.push_back(std::make_shared<SlowClosingSink>());
        hub.subscribe("ann", sinks.back());
    }
    const auto open = std::count_if(sinks.begin(), sinks.end(), [](const auto& sink) { return !sink->isClosing; });
    EXPECT_EQ(open, 8);
    EXPECT_EQ(hub.openStreams(), 8u);
    // The count alone would also pass if the hub turned newcomers away; this checks that the older
    // streams make room.
    EXPECT_TRUE(std::all_of(sinks.end() - 8, sinks.end(), [](const auto& sink) { return !sink->isClosing; }))
        << "the newest stay";
}

class BackendService : public ServerTest {
protected:
    // Makes a new client each time. Buckets, points and documents belong to the account on the
    // server, so they carry over between clients.
    BackendClient backend(const ServerAccount& account) { return BackendClient(m_server->baseText(), account.idToken); }
};

TEST_P(BackendService, AStreamWakesOnANudgeForItsOwnUserOnly)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    // Without a token the stream's answer is a 401 instead of an open stream.
    PushStreamClient anonymous(m_server->port(), "");
    EXPECT_TRUE(anonymous.waitFor("401")) << anonymous.received();

    PushStreamClient boStream(m_server->port(), bo.idToken);
    PushStreamClient annStream(m_server->port(), ann.idToken);
    // Both streams have to be open before the nudge goes out, or a missing event could mean only
    // that nobody was listening yet.
    ASSERT_TRUE(boStream.waitFor("200 OK")) << boStream.received();
    ASSERT_TRUE(annStream.waitFor("200 OK"));
    EXPECT_EQ(backend(ann).post("/v1/push/nudge", { { "to", bo.uid } }).status, 200);
    EXPECT_TRUE(boStream.waitFor(inboxLine)) << boStream.received();
    // A short wait, because here success means that nothing comes. It runs after Bo's stream has
    // had its event, so the nudge is known to have gone through.
    EXPECT_FALSE(annStream.waitFor(inboxLine, 200)) << "the nudger's own stream stays quiet";

    EXPECT_EQ(backend(ann).post("/v1/push/nudge", { { "to", "" } }).status, 400);
    // Valid JSON but not an object, which must be answered as a bad request like the empty
    // receiver above.
    EXPECT_EQ(backend(ann).post("/v1/push/nudge", json::array()).status, 400);
    EXPECT_EQ(BackendClient(m_server->baseText(), "forged").post("/v1/push/nudge", { { "to", bo.uid } }).status, 401);
}

TEST_P(BackendService, RateLimitsAnswer429PastTheirBurst)
{
    struct Case {
        const char* path;
        json body;
        // How many asks in a row are answered with 200; the next one must get 429. For the nudge
        // that is 60 and then the 61st.
        int burst;
    };
    const auto ann = signIn("ann@example.test");
    const Case cases[] = {
        { "/v1/push/nudge", { { "to", ann.uid } }, 60 },
        { "/v1/league/add", { { "kind", "rps_draw" } }, 120 },
    };
    for (const auto& c : cases) {
        // Each user has a bucket of its own.
        const auto caller = signIn(std::string("rate") + std::to_string(c.burst) + "@example.test");
        auto client = backend(caller);
        // ASSERT stops at the first early refusal and names the ask, so a burst that is too small
        // shows its real size.
        for (int i = 0; i < c.burst; ++i)
            ASSERT_EQ(client.post(c.path, c.body).status, 200) << c.path << " ask " << i;
        EXPECT_EQ(client.post(c.path, c.body).status, 429) << c.path;
        // Ann is the nudge's receiver as well as another caller: the 60 nudges sent to her use up
        // nothing of her own.
        EXPECT_EQ(backend(ann).post(c.path, c.body).status, 200) << c.path << ": another caller is not held back";
    }
}

TEST_P(BackendService, TheLeagueCapsEachKindPerDayAndTellsOnlyFriendsPoints)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    const auto cy = signIn("cy@example.test");
    auto annCalls = backend(ann);
    int earned = 0;
    // Two asks more than the cap. The last two add 0, whether the reply says 0 points or leaves
    // them out, so the sum stays at 20.
    for (int i = 0; i < 22; ++i)
        earned += annCalls.post("/v1/league/add", { { "kind", "note" } }).body.value("points", 0);
    EXPECT_EQ(earned, 20) << "20 notes a day score, one point each";
    // The cap on notes leaves other kinds alone: a gift still earns 3 and brings Ann to the 23
    // expected below.
    EXPECT_EQ(annCalls.post("/v1/league/add", { { "kind", "gift" } }).body.value("points", 0), 3);
    for (const char* kind : { "hunt", "bogus", "" })
        EXPECT_EQ(annCalls.post("/v1/league/add", { { "kind", kind } }).status, 400) << kind;
    // Gives Cy a score, so that leaving Cy out of the table below cannot be put down to having
    // none.
    EXPECT_EQ(backend(cy).post("/v1/league/add", { { "kind", "rps_win" } }).status, 200);

    // Bo has Ann as a friend, not Cy; Ann's points are shown once she has added Bo too.
    auto boCalls = backend(bo);
    ASSERT_EQ(boCalls.store().patch("users/" + bo.uid + "/friends/" + ann.uid, fieldsBody({ { "name", text("Ann") } })).status, 200);
    // Asks for a friend, a stranger and an id whose %2F decodes to a slash. The last two must be
    // left out of the answer without failing the whole request.
    const std::string asked = "/v1/league?uids=" + ann.uid + "," + cy.uid + ",no%2Fid";
    // The asker is in the table without being asked for, even with 0 points. Friendship has to be
    // entered on both sides before a score is told.
    EXPECT_EQ(boCalls.get(asked).body["points"], json({ { bo.uid, 0 } })) << "Ann has not added Bo back";
    ASSERT_EQ(annCalls.store().patch("users/" + ann.uid + "/friends/" + bo.uid, fieldsBody({ { "name", text("Bo") } })).status, 200);
    const auto table = boCalls.get(asked);
    ASSERT_EQ(table.status, 200) << table.body.dump();
    EXPECT_EQ(table.body["me"], bo.uid);
    EXPECT_EQ(table.body["points"], json({ { ann.uid, 23 }, { bo.uid, 0 } }));
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const std::int64_t ends = table.body["ends"];
    constexpr std::int64_t day = 86'400'000;
    EXPECT_GT(ends, now);
    EXPECT_LE(ends - now, 7 * day);
    // Unix time starts on a Thursday, so the first Monday lies 4 days in. Taking those off leaves
    // whole weeks: a week's end 11 days in gives 11 - 4 = 7 days and a remainder of 0.
    EXPECT_EQ((ends - 4 * day) % (7 * day), 0) << "weeks end on Monday 00:00 UTC";
}

TEST_P(BackendService, ErrorReportsNeedAnIdentityToken)
{
    const auto ann = signIn("ann@example.test");
    auto calls = backend(ann);
    const auto first = calls.post("/v1/marks", { { "error", "boom" } });
    ASSERT_EQ(first.status, 200) << first.body.dump();
    // The numbers follow on directly, so a report that is taken uses up exactly one.
    EXPECT_EQ(calls.post("/v1/marks", { { "error", "again" } }).body["seq"], first.body["seq"].get<int>() + 1);
    // Sent through the store client as raw text, since post would turn it into valid JSON first.
    EXPECT_EQ(calls.store().send("POST", "/v1/marks", "not json").status, 400);
    // Spaces alone are not JSON either, so 413 instead of 400 shows that the size is judged before
    // the content.
    EXPECT_EQ(calls.store().send("POST", "/v1/marks", std::string(70'000, ' ')).status, 413);
    EXPECT_EQ(BackendClient(m_server->baseText(), "").post("/v1/marks", { { "error", "x" } }).status, 401);

    // One user's reports are limited: they cannot push out everyone else's.
    const auto bo = signIn("bo@example.test");
    auto boCalls = backend(bo);
    int accepted = 0;
    // The bound of 100 keeps the loop finite if nothing ever refuses, and the check below then
    // fails.
    while (accepted < 100 && boCalls.post("/v1/marks", { { "error", "flood" } }).status == 200)
        ++accepted;
    EXPECT_LT(accepted, 100);
    // Ann has few reports behind her, so this passes only if the limit counts each user apart.
    EXPECT_EQ(calls.post("/v1/marks", { { "error", "still heard" } }).status, 200);
}

TEST_P(BackendService, NotesIntoAnotherInboxAreCheckedAndCapped)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    StoreClient bob(m_server->baseText(), bo.idToken);
    const std::string inbox = "users/" + ann.uid + "/inbox";
    // Builds a note that is accepted as it stands. Fields in extra replace those of the same name
    // or are added, so each refused case differs from a good note in one field only.
    const auto hello = [&](json extra) {
        json fields { { "name", text("Bo") }, { "pet", text("cartoon") }, { "from", text(bo.uid) }, { "kind", text("hello") },
            { "at", { { "integerValue", "1" } } } };
        if (extra.is_object())
            fields.update(extra);
        return fieldsBody(fields);
    };
    struct Case {
        const char* what;
        json extra;
    };
    // These come before any accepted note, and refused ones must not count as waiting: two hellos
    // still have to fit afterwards.
    const Case refused[] = {
        { "a field notes do not have", { { "payload", text(std::string(1000, 'x')) } } },
        { "a name of a kilobyte", { { "name", text(std::string(1024, 'x')) } } },
        { "an unknown kind", { { "kind", text("spam") } } },
        { "a chain that is a text", { { "chain", text("7") } } },
    };
    for (const auto& c : refused)
        EXPECT_EQ(bob.post(inbox, hello(c.extra)).status, 403) << c.what;
    // The same note without extras goes in, which ties the refusals above to the field each case
    // changed.
    EXPECT_EQ(bob.post(inbox, hello(json::object())).status, 200);
    EXPECT_EQ(bob.post(inbox, hello(json::object())).status, 200);
    EXPECT_EQ(bob.post(inbox, hello(json::object())).status, 429) << "a stranger's third note while two wait";

    // A friend may write more, up to what an inbox holds.
    ASSERT_EQ(backend(ann).store().patch("users/" + ann.uid + "/friends/" + bo.uid, fieldsBody({})).status, 200);
    // Starts at 2 for the hellos already waiting, so the total can be compared with the inbox's
    // 200. The bound of 300 ends the loop if there is no cap.
    int written = 2;
    while (written < 300 && bob.post(inbox, hello({ { "kind", text("wave") } })).status == 200)
        ++written;
    EXPECT_EQ(written, 200) << "an inbox holds 200 notes";
}

// Many accounts made to write to one person: strangers fill only their share of the
// inbox, so a friend's note still goes in, and new accounts get few notes in at all.
TEST(Inboxes, KeepRoomForFriendsAndTakeFewNotesFromNewAccounts)
{
    // Writing to a connection the other side has closed raises SIGPIPE, which ends the process by
    // default. Ignored, it becomes an ordinary failed write.
    std::signal(SIGPIPE, SIG_IGN);
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    // A failed sign-in gives an account with empty fields instead of stopping here, so it shows
    // only in the checks that follow.
    const auto account = [&](const std::string& email) { return signInOnServer(server.baseText(), email).value_or(ServerAccount {}); };
    const auto ann = account("ann@example.test");
    const auto bo = account("bo@example.test");
    const auto cy = account("cy@example.test");
    std::vector<ServerAccount> strangers;
    for (int i = 0; i < 100; ++i)
        strangers.push_back(account("s" + std::to_string(i) + "@example.test"));
    ASSERT_EQ(StoreClient(server.baseText(), ann.idToken).patch("users/" + ann.uid + "/friends/" + bo.uid, fieldsBody({})).status, 200);
    // Every account so far is a day old and more.
    sqlite3* db = nullptr;
    // Opens the running server's own SQLite file beside it, hence the busy timeout: the update
    // waits for a lock the server may hold instead of failing at once.
    ASSERT_EQ(sqlite3_open((server.dataFolder().toStdString() + "/pemmo.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    // Moves every account's creation to the start of Unix time. It has to run after the strangers
    // sign in and before the newcomers do, because those must keep their real, recent time.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE accounts SET created_ms = 0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::vector<ServerAccount> newcomers;
    // One more than the 20 notes expected to get in, so the last one shows the limit.
    for (int i = 0; i < 21; ++i)
        newcomers.push_back(account("n" + std::to_string(i) + "@example.test"));

    const auto note = [&](const ServerAccount& from, const ServerAccount& to, const char* kind) {
        return StoreClient(server.baseText(), from.idToken)
            .post("users/" + to.uid + "/inbox",
                fieldsBody({ { "from", text(from.uid) }, { "kind", text(kind) }, { "at", { { "integerValue", "1" } } } }))
            .status;
    };
    int fromStrangers = 0;
    // Each stranger tries twice, 200 tries in all for 100 places. As a stranger may have two notes
    // waiting, the first 50 can fill the share, and the rest meet a full one.
    for (const auto& stranger : strangers)
        fromStrangers += (note(stranger, ann, "hello") == 200) + (note(stranger, ann, "hello") == 200);
    EXPECT_EQ(fromStrangers, 100) << "strangers fill half of an inbox";
    EXPECT_EQ(note(bo, ann, "heart"), 200) << "a friend's note still goes in";
    int fromNewcomers = 0;
    // Written to Cy, whose inbox is still empty, so it is the newcomers' limit that stops the last
    // note and not the strangers' share.
    for (const auto& newcomer : newcomers)
        fromNewcomers += note(newcomer, cy, "hello") == 200;
    EXPECT_EQ(fromNewcomers, 20) << "new accounts' notes into one inbox, in an hour";
}

TEST_P(BackendService, TheInvitePageSaysHelloToTheOwnerInTheOpenersName)
{
    const auto ann = signIn("ann@example.test");
    auto annCalls = backend(ann);
    // The name holds a < so that the page has to escape it when it shows the owner.
    ASSERT_EQ(annCalls.store().post("codes?documentId=ABCDEF",
                  fieldsBody({ { "uid", text(ann.uid) }, { "name", text("Ann <3") }, { "pet", text("cartoon") } })).status,
        200);
    // Open before the form is sent, so that the hello's event cannot be missed.
    PushStreamClient annStream(m_server->port(), ann.idToken);
    ASSERT_TRUE(annStream.waitFor("200 OK"));

    httplib::Client page(m_server->baseText());
    const auto shown = page.Get("/f/ABCDEF?k=abcdefghjkmn");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    EXPECT_NE(shown->body.find("Ann &lt;3"), std::string::npos) << "the owner's name is shown, escaped";
    // An unknown code and a link without its whole key read the same.
    EXPECT_EQ(page.Get("/f/ZZZZZZ?k=abcdefghjkmn")->status, 404);
    EXPECT_EQ(page.Get("/f/ABCDEF?k=short")->status, 404);

    EXPECT_EQ(page.Post("/f/ABCDEF", httplib::Params { { "k", "abcdefghjkmn" }, { "email", "bo@example.test" } })->status, 403)
        << "a form without its page's token";
    // Fetches the page as a browser would and keeps its cookie and form token; both go back with
    // the form below.
    const FormPass pass = formPassOf(m_server->baseText(), "/f/ABCDEF?k=abcdefghjkmn");
    const httplib::Headers cookie { { "Cookie", pass.cookie } };
    const auto said = page.Post("/f/ABCDEF", cookie,
        httplib::Params { { "k", "abcdefghjkmn" }, { "email", "bo@example.test" }, { "name", "Bo" }, { "form_token", pass.token } });
    ASSERT_TRUE(said);
    EXPECT_EQ(said->status, 200) << said->body;
    EXPECT_TRUE(annStream.waitFor(inboxLine)) << "the owner hears of the hello at once";
    // The visitor gave only an e-mail on the page. Signing in with it now must lead to the same
    // uid that the hello was written under.
    const auto bo = signIn("bo@example.test");
    const auto inbox = annCalls.store().get("users/" + ann.uid + "/inbox");
    // Just one note, so the form sent earlier without a token wrote nothing.
    ASSERT_EQ(inbox.body["documents"].size(), 1u) << inbox.body.dump();
    const auto& fields = inbox.body["documents"][0]["fields"];
    EXPECT_EQ(fields["from"], text(bo.uid));
    EXPECT_EQ(fields["kind"], text("hello"));
    // The link's key is handed on with the hello, so the owner can tell which invitation it
    // answers.
    EXPECT_EQ(fields["invite"], text("abcdefghjkmn"));
    EXPECT_EQ(fields["name"], text("Bo"));

    // With a valid cookie and token the owner's own address is still turned down, as nobody can
    // say hello to themselves.
    const auto own = page.Post("/f/ABCDEF", cookie,
        httplib::Params { { "k", "abcdefghjkmn" }, { "email", "ann@example.test" }, { "form_token", pass.token } });
    EXPECT_EQ(own->status, 400);
    const httplib::Headers foreign { { "Origin", "http://elsewhere.test" } };
    EXPECT_EQ(page.Post("/f/ABCDEF", foreign, "k=abcdefghjkmn&email=cy%40example.test", "application/x-www-form-urlencoded")->status, 403);
}

// Behind a reverse proxy on the same machine, with a public address: the page answers
// people elsewhere, host names not the server's are refused, and no one elsewhere gets
// the development sign-in.
TEST(BackendOnTheInternet, TheInvitePageAnswersOtherComputersAndOnlyItsOwnHostName)
{
    // Lives longer than either server, so the account and code made in the first run are there for
    // the second.
    QTemporaryDir data;
    auto server = std::make_unique<PemmoServer>(std::string(), data.filePath("data"));
    ASSERT_TRUE(server->isRunning()) << server->errors();
    const auto ann = signInOnServer(server->baseText(), "ann@example.test");
    ASSERT_TRUE(ann);
    ASSERT_EQ(StoreClient(server->baseText(), ann->idToken)
                  .post("codes?documentId=ABCDEF", fieldsBody({ { "uid", text(ann->uid) }, { "name", text("Ann") } }))
                  .status,
        200);
    // The code had to be made in a run without a public address, since with one the development
    // sign-in used above is refused.
    server = std::make_unique<PemmoServer>(std::string(), data.filePath("data"),
        QStringList { "--public-url", "https://pets.example", "--trusted-proxy", "127.0.0.1" });
    ASSERT_TRUE(server->isRunning()) << server->errors();

    httplib::Client proxy(server->baseText());
    // The test plays the proxy: it connects from this machine, which --trusted-proxy names, so the
    // server takes the forwarded address as the visitor's.
    const httplib::Headers fromAfar { { "Host", "pets.example" }, { "X-Forwarded-For", "198.51.100.7" } };
    const auto shown = proxy.Get("/f/ABCDEF?k=abcdefghjkmn", fromAfar);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200) << shown->body;
    EXPECT_NE(shown->body.find("ABCDEF"), std::string::npos);
    // No other site may frame the page, no browser guesses another type, and HTTPS is kept
    // to once the proxy says the visitor came over it.
    EXPECT_EQ(shown->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'");
    EXPECT_EQ(shown->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(shown->get_header_value("X-Content-Type-Options"), "nosniff");
    // Reads as empty when the header is missing. Without X-Forwarded-Proto the server has not been
    // told of HTTPS and must not promise it.
    EXPECT_EQ(shown->get_header_value("Strict-Transport-Security"), "");
    // Comes from a visitor address used nowhere else here, so this page does not add to the count
    // of asks checked at the end.
    const auto overHttps = proxy.Get("/f/ABCDEF?k=abcdefghjkmn",
        httplib::Headers { { "Host", "pets.example" }, { "X-Forwarded-For", "198.51.100.9" }, { "X-Forwarded-Proto", "https" } });
    EXPECT_EQ(overHttps->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    const auto rebound = proxy.Get("/f/ABCDEF?k=abcdefghjkmn", httplib::Headers { { "Host", "attacker.example" } });
    EXPECT_EQ(rebound->status, 421) << "a name that is not the server's";
    const auto signInPage = proxy.Get("/o/oauth2/v2/auth?client_id=c", fromAfar);
    EXPECT_EQ(signInPage->status, 403) << "no development sign-in with a public address";
    const auto hello = proxy.Post("/f/ABCDEF", fromAfar, "k=abcdefghjkmn&email=eve%40example.test",
        "application/x-www-form-urlencoded");
    EXPECT_EQ(hello->status, 403) << "nobody signs in by e-mail alone";

    // A visitor who has had a code's page 20 times this hour gets no more, and nobody else
    // is held back by it.
    for (int asked = 2; asked < 20; ++asked)
        ASSERT_EQ(proxy.Get("/f/ABCDEF?k=abcdefghjkmn", fromAfar)->status, 200) << asked;
    EXPECT_EQ(proxy.Get("/f/ABCDEF?k=abcdefghjkmn", fromAfar)->status, 429);
    const httplib::Headers fromAnotherVisitor { { "Host", "pets.example" }, { "X-Forwarded-For", "198.51.100.8" } };
    // The connection is the same as before and only the forwarded address differs, so the limit
    // has to go by visitor and not by connection.
    EXPECT_EQ(proxy.Get("/f/ABCDEF?k=abcdefghjkmn", fromAnotherVisitor)->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendService, testing::Values(Backend::sqlite, Backend::postgres), backendName);

// Several servers behind one address share a PostgreSQL database; a nudge through one
// wakes a stream held by another.
TEST(BackendAcrossProcesses, ANudgeThroughOneServerWakesAStreamHeldByTheOther)
{
    // Null when PostgreSQL cannot be started on this machine; the test is then skipped, not
    // failed.
    PostgresCluster* cluster = PostgresCluster::shared();
    if (!cluster)
        GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
    const std::string database = cluster->newDatabase();
    PemmoServer first(database);
    ASSERT_TRUE(first.isRunning()) << first.errors();
    // Shares both the database and the first server's data folder, as servers behind one address
    // do.
    PemmoServer second(database, first.dataFolder());
    ASSERT_TRUE(second.isRunning()) << second.errors();

    const auto ann = signInOnServer(first.baseText(), "ann@example.test");
    // Bo signs in through the second server, yet Ann names Bo's uid to the first, so the accounts
    // have to be common to both.
    const auto bo = signInOnServer(second.baseText(), "bo@example.test");
    ASSERT_TRUE(ann && bo);
    PushStreamClient boStream(second.port(), bo->idToken);
    // The second server must be holding the stream before the nudge is sent to the first.
    ASSERT_TRUE(boStream.waitFor("200 OK")) << boStream.received();
    StoreClient annCalls(first.baseText(), ann->idToken);
    EXPECT_EQ(annCalls.send("POST", "/v1/push/nudge", json({ { "to", bo->uid } }).dump()).status, 200);
    EXPECT_TRUE(boStream.waitFor(inboxLine)) << boStream.received();
}

}
}
