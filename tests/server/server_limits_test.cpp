#include "tests/server/push_stream_client.h"
#include "tests/server/store_client.h"
#include "tests/support/scoped_env.h"

#include <QDeadlineTimer>
#include <QThread>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace pemmo::test {
namespace {

using nlohmann::json;

// A raw HTTP request from its parts.
std::string rawRequest(const std::string& method, const std::string& path, const std::string& headers,
    const std::string& body = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ServerLimits : public ServerTest {
protected:
    std::string documentPath(const ServerAccount& account, const std::string& id) const
    {
        return StoreClient::root() + "/users/" + account.uid + "/devices/" + id;
    }
};

TEST_P(ServerLimits, RefusesFromTheHeadBeforeAnyBodyIsSent)
{
    const auto ann = signIn("ann@example.test");
    // Heads that promise 16 MiB and send none of it: each is answered at once.
    struct Case {
        const char* what;
        std::string headers;
        std::string path;
        const char* status;
        std::string method = "PATCH";
        std::string host = "127.0.0.1";
    };
    const std::vector<Case> cases {
        { "no identity token", "", documentPath(ann, "d"), "HTTP/1.1 401" },
        { "a forged identity token", "Authorization: Bearer x.y.z\r\n", documentPath(ann, "d"), "HTTP/1.1 401" },
        { "more than a document takes", "Authorization: Bearer " + ann.idToken + "\r\n", documentPath(ann, "d"), "HTTP/1.1 413" },
        { "no such route", "", "/nowhere", "HTTP/1.1 404" },
        // Whatever its body, a request for another host is not this server's to judge.
        { "another host's name", "", "/v1/token", "HTTP/1.1 421", "POST", "elsewhere.example" },
    };
    for (const auto& c : cases) {
        RawConnection connection(m_server->port(),
            c.method + " " + c.path + " HTTP/1.1\r\nHost: " + c.host + "\r\n" + c.headers + "Content-Length: 16777216\r\n\r\n");
        EXPECT_TRUE(connection.waitFor(c.status)) << c.what << ": " << connection.received();
    }
}

TEST_P(ServerLimits, RefusesHeadsThatRepeatAHeaderThatMustComeOnce)
{
    const struct {
        const char* what;
        const char* head;
    } cases[] = {
        { "two Host headers", "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: elsewhere.example\r\n\r\n" },
        { "the same Host twice", "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n" },
        { "two Content-Length headers",
            "POST /v1/marks HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}" },
        { "two Transfer-Encoding headers", "POST /v1/marks HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                                           "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" },
    };
    for (const auto& c : cases) {
        RawConnection connection(m_server->port(), c.head);
        EXPECT_TRUE(connection.waitFor("HTTP/1.1 400")) << c.what << ": " << connection.received();
    }
}

TEST_P(ServerLimits, AReadIsServedWhileWritesWaitForALock)
{
    const auto ann = signIn("ann@example.test");
    StoreClient store = client(ann);
    ASSERT_EQ(store.patch("users/" + ann.uid + "/devices/d", fieldsBody({ { "platform", text("linux") } })).status, 200);

    OutsideWriteLock lock(*m_server);
    ASSERT_TRUE(lock.isHeld());
    const std::string write = rawRequest("PATCH", documentPath(ann, "w"),
        "Authorization: Bearer " + ann.idToken + "\r\nContent-Type: application/json\r\n", R"({"fields":{}})");
    std::vector<std::unique_ptr<RawConnection>> writes;
    for (int i = 0; i < 12; ++i)
        writes.push_back(std::make_unique<RawConnection>(m_server->port(), write));

    const auto read = store.get("users/" + ann.uid + "/devices/d");
    EXPECT_EQ(read.status, 200);
    for (const auto& pending : writes)
        EXPECT_EQ(pending->received(), "") << "a write went through while the lock was held";
    // No write waits without end: each is told to come again.
    for (const auto& pending : writes) {
        EXPECT_TRUE(pending->waitFor("HTTP/1.1 503", 30'000)) << pending->received();
        EXPECT_TRUE(pending->waitFor("Retry-After: 1")) << pending->received();
    }
    lock.release();
    EXPECT_EQ(store.patch("users/" + ann.uid + "/devices/w", fieldsBody({})).status, 200);
}

TEST_P(ServerLimits, TheLargestBackupIsStoredWhileOthersKeepReading)
{
    const auto ann = signIn("ann@example.test");
    StoreClient store = client(ann);
    const std::string device = "users/" + ann.uid + "/devices/d";
    ASSERT_EQ(store.patch(device, fieldsBody({ { "platform", text("linux") } })).status, 200);
    // Readers on connections of their own keep the server's network threads busy.
    std::atomic<bool> backedUp = false;
    std::atomic<int> failedReads = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            StoreClient reader = client(ann);
            while (!backedUp)
                failedReads += reader.get(device).status != 200;
        });
    }
    // The largest backup the server takes: eight pets of nearly 1 MiB each, nearly 8 MiB.
    const std::string temper(1'000'000, 't');
    json writes = json::array();
    for (int p = 0; p < 8; ++p) {
        writes.push_back({ { "update", { { "name", StoreClient::name(device + "/pets/p" + std::to_string(p)) },
                                           { "fields", { { "temper", text(temper) } } } } } });
    }
    // Waited for as long as the pet waits for a reply.
    StoreClient pet(m_server->baseText(), ann.idToken, std::chrono::seconds(30));
    EXPECT_EQ(pet.commit(writes).status, 200);
    backedUp = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(store.get(device + "/pets/p7").body["fields"]["temper"]["stringValue"], temper);
}

// A user's bodies count by the bytes that have come, for the user wherever they come from:
// four backups of 8 MiB from four addresses, each sent but its last byte, are one more than
// the user's 24 MiB, and whichever comes last is refused as its bytes come. Another user's
// body from the same addresses is read on.
TEST_P(ServerLimits, OneUsersBodiesHoldItsShareByTheBytesThatCame)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    const auto commitHead = [](const ServerAccount& user) {
        return "POST " + StoreClient::root() + ":commit HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + user.idToken
            + "\r\nContent-Type: application/json\r\nContent-Length: 8388608\r\n\r\n";
    };
    const std::string allButTheLastByte(8'388'607, ' ');
    std::vector<std::unique_ptr<RawConnection>> backups;
    for (const char* from : { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" }) {
        backups.push_back(std::make_unique<RawConnection>(m_server->port(), commitHead(ann), from));
        (void)backups.back()->send(allButTheLastByte);
    }
    const auto isRefused = [](const auto& connection) { return connection->waitFor("HTTP/1.1 429", 50); };
    std::size_t refused = 0;
    for (int round = 0; round < 100 && refused == 0; ++round)
        refused = static_cast<std::size_t>(std::count_if(backups.begin(), backups.end(), isRefused));
    EXPECT_EQ(refused, 1u);
    for (const auto& connection : backups)
        EXPECT_TRUE(connection->received().rfind("HTTP/1.1 429", 0) == 0 || connection->received().empty())
            << "a body within the user's share is still being read";
    RawConnection another(m_server->port(), commitHead(bo) + std::string(1 << 20, ' '), "127.0.0.2");
    EXPECT_FALSE(another.waitFor("HTTP/1.1", 500)) << "another user's body is read: " << another.received();
    EXPECT_EQ(client(bo).patch("users/" + bo.uid + "/devices/d", fieldsBody({})).status, 200) << "another user writes";
}

// Stores 18 documents of 1 MB below `pets`.
void storeEighteenMegabytes(StoreClient& store, const std::string& pets)
{
    const std::string temper(1'000'000, 't');
    for (int commit = 0; commit < 3; ++commit) {
        json writes = json::array();
        for (int p = 0; p < 6; ++p) {
            writes.push_back({ { "update", { { "name", StoreClient::name(pets + "/p" + std::to_string(commit * 6 + p)) },
                                               { "fields", { { "temper", text(temper) } } } } } });
        }
        ASSERT_EQ(store.commit(writes).status, 200);
    }
}

// A large reply counts for its user until it is written, wherever the user asks from, and
// for no one else behind the same address.
TEST_P(ServerLimits, ALargeReplyCountsForItsUserUntilItIsWritten)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    StoreClient store = client(ann);
    StoreClient boStore = client(bo);
    const std::string pets = "users/" + ann.uid + "/devices/d/pets";
    const std::string boPets = "users/" + bo.uid + "/devices/d/pets";
    storeEighteenMegabytes(store, pets);
    storeEighteenMegabytes(boStore, boPets);
    // A page of about 16 MB that is not read: more than the connections' buffers take,
    // which is why storing it takes a few seconds.
    const auto list = [](const std::string& path, const ServerAccount& account) {
        return "GET " + StoreClient::root() + "/" + path + "?pageSize=1000 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + "Authorization: Bearer " + account.idToken + "\r\n\r\n";
    };
    RawConnection unread(m_server->port(), list(pets, ann));
    ASSERT_TRUE(unread.waitFor("HTTP/1.1 200", 10'000)) << unread.received().substr(0, 200);
    RawConnection another(m_server->port(), list(pets, ann), "127.0.0.2");
    EXPECT_TRUE(another.waitFor("HTTP/1.1 429", 10'000)) << another.received().substr(0, 200);
    RawConnection neighbour(m_server->port(), list(boPets, bo));
    EXPECT_TRUE(neighbour.waitFor("HTTP/1.1 200", 10'000)) << "another user of the same address: " << neighbour.received().substr(0, 200);
    EXPECT_EQ(store.get("users/" + ann.uid + "/devices").status, 200) << "a small reply is not counted";
}

TEST_P(ServerLimits, OneAddressCannotTakeEveryConnection)
{
    const auto ann = signIn("ann@example.test");
    // Idle connections from one address, past its share: the server closes the rest.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<RawConnection>(m_server->port(), "", "127.0.0.2"));
    EXPECT_TRUE(idle.back()->closedByPeer(5'000)) << "the 300th idle connection of one address is still open";
    EXPECT_FALSE(idle.front()->closedByPeer(100));
    EXPECT_EQ(client(ann).get("users/" + ann.uid + "/devices").status, 200) << "another address is served";
}

// The head of an error report that promises 64 KiB, with the token given.
std::string reportHead(const std::string& token, const std::string& forwardedFor = {})
{
    return "POST /v1/marks HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n")
        + (forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n")
        + "Content-Type: application/json\r\nContent-Length: 65536\r\n\r\n";
}

// Every connection the tests below hold is a descriptor of this program too.
void allowManyDescriptors()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A request as a reverse proxy on this computer passes it on for `client`.
std::string proxiedGet(const std::string& client)
{
    return "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Forwarded-For: " + client + "\r\n\r\n";
}

// Connections from the proxy for the clients `clientOf` names, each kept open after one request.
std::vector<std::unique_ptr<RawConnection>> holdThroughProxy(int port, int count, const std::function<std::string(int)>& clientOf)
{
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < count; ++i)
        held.push_back(std::make_unique<RawConnection>(port, proxiedGet(clientOf(i))));
    return held;
}

TEST(ServerBehindAProxy, ChargesConnectionsToTheClientsItNames)
{
    allowManyDescriptors();
    PemmoServer server({}, {}, { "--dev-sign-in", "--trusted-proxy", "127.0.0.1" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    {
        // 32 people whose pets hold 10 connections each, all through the one proxy.
        const auto everyone = holdThroughProxy(server.port(), 320, [](int i) { return "198.51.100." + std::to_string(i % 32); });
        for (std::size_t i = 0; i < everyone.size(); ++i)
            ASSERT_TRUE(everyone[i]->waitFor("HTTP/1.1 404")) << "connection " << i << ": " << everyone[i]->received();
    }
    struct Case {
        const char* what;
        std::string then;
        const char* answer;
    };
    const struct {
        std::string holder;
        std::vector<Case> cases;
    } holdings[] = {
        { "198.51.100.7", { { "the client past its share", "198.51.100.7", "HTTP/1.1 429" },
                              { "another client", "198.51.100.8", "HTTP/1.1 404" } } },
        { "2001:db8:1:2::a", { { "a neighbour in the same /64", "2001:db8:1:2::b", "HTTP/1.1 429" },
                                 { "an address in another /64", "2001:db8:1:3::a", "HTTP/1.1 404" } } },
    };
    for (const auto& holding : holdings) {
        const auto full = holdThroughProxy(server.port(), 256, [&](int) { return holding.holder; });
        for (const auto& connection : full)
            ASSERT_TRUE(connection->waitFor("HTTP/1.1 404")) << holding.holder << ": " << connection->received();
        for (const auto& c : holding.cases) {
            RawConnection next(server.port(), proxiedGet(c.then));
            EXPECT_TRUE(next.waitFor(c.answer)) << holding.holder << " holding its share, " << c.what << ": " << next.received();
        }
    }
}

TEST(ServerBehindAProxy, ChargesConnectionsToTheWiderNetworksOfIPv6Clients)
{
    allowManyDescriptors();
    PemmoServer server({}, {}, { "--dev-sign-in", "--trusted-proxy", "127.0.0.1" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    // An address in /64 number `net` of /56 number `site` of one host's routed /48.
    const auto inSite = [](int site, int net) {
        char group[8];
        std::snprintf(group, sizeof group, "%x", site * 256 + net);
        return "2001:db8:0:" + std::string(group) + "::1";
    };
    struct Case {
        const char* what;
        std::string then;
        const char* answer;
    };
    // The host fills four /64s of one /56, then four of another, each /64 to its share.
    const struct {
        int site;
        std::vector<Case> cases;
    } holdings[] = {
        { 1, { { "a fifth /64 of the full /56", inSite(1, 4), "HTTP/1.1 429" },
                 { "a /64 of another /56", inSite(2, 9), "HTTP/1.1 404" } } },
        { 2, { { "a /64 of a third /56 of the full /48", inSite(3, 0), "HTTP/1.1 429" },
                 { "an address of another /48", "2001:db8:1::1", "HTTP/1.1 404" } } },
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const auto& holding : holdings) {
        for (int net = 0; net < 4; ++net) {
            auto full = holdThroughProxy(server.port(), 256, [&](int) { return inSite(holding.site, net); });
            for (auto& connection : full) {
                ASSERT_TRUE(connection->waitFor("HTTP/1.1 404")) << inSite(holding.site, net) << ": " << connection->received();
                held.push_back(std::move(connection));
            }
        }
        for (const auto& c : holding.cases) {
            RawConnection next(server.port(), proxiedGet(c.then));
            EXPECT_TRUE(next.waitFor(c.answer)) << c.what << ": " << next.received();
        }
    }
}

// Bodies of callers not signed in count for their /64 (256 KiB), and for its /56 and /48
// (four and eight times that): a host spreading over the /64s of its routed prefix holds
// no more, while another /48 holds its own.
TEST(ServerBehindAProxy, ChargesBodiesOfCallersNotSignedInToTheirPrefix)
{
    const ScopedEnv token("PEMMO_SERVER_MARKS_TOKEN", "reports-token");
    PemmoServer server({}, {}, { "--dev-sign-in", "--trusted-proxy", "127.0.0.1" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    // Four reports of 64 KiB, sent all but their end, from a /64 in each of nine /56s of one /48.
    const std::string mostOfABody(60'000, ' ');
    std::vector<std::unique_ptr<RawConnection>> heads;
    for (int site = 0; site < 9; ++site) {
        char group[8];
        std::snprintf(group, sizeof group, "%x", site * 256);
        for (int i = 0; i < 4; ++i)
            heads.push_back(std::make_unique<RawConnection>(server.port(),
                reportHead("reports-token", "2001:db8:0:" + std::string(group) + "::1") + mostOfABody));
    }
    RawConnection elsewhere(server.port(), reportHead("reports-token", "2001:db8:1::1") + mostOfABody);
    // Bodies take room as their bytes come: a loaded machine may keep the server a while
    // from reading them all.
    std::vector<bool> refused(heads.size(), false);
    const auto refusedSoFar = [&] {
        for (std::size_t i = 0; i < heads.size(); ++i)
            refused[i] = refused[i] || heads[i]->waitFor("HTTP/1.1 429", 10);
        return std::ranges::count(refused, true);
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (refusedSoFar() < 4 && std::chrono::steady_clock::now() < until) {
    }
    // Time for a fifth, were the room larger than it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(refusedSoFar(), 4) << "the /48 holds 2 MiB";
    EXPECT_FALSE(elsewhere.waitFor("HTTP/1.1", 50)) << elsewhere.received();
}

TEST(ServerLimitsOfDescriptors, ClientsNotSeenYetStillComeInWhenOthersHoldTheRest)
{
    allowManyDescriptors();
    // Room for about 500 connections, far fewer than the three clients below would hold.
    PemmoServer server({}, {}, { "--dev-sign-in" }, 600);
    ASSERT_TRUE(server.isRunning()) << server.errors();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (const char* from : { "127.0.0.2", "127.0.0.3", "127.0.0.4" }) {
        for (int i = 0; i < 256; ++i)
            idle.push_back(std::make_unique<RawConnection>(server.port(), "", from));
    }
    EXPECT_TRUE(idle.back()->closedByPeer(5'000)) << "the connections past the server's room are still open";
    // Connections are taken in the order they came, so this one comes after all the rest.
    RawConnection newcomer(server.port(), "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "127.0.0.5");
    EXPECT_TRUE(newcomer.waitFor("HTTP/1.1 404")) << "a client not seen before is refused: " << newcomer.received();
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerLimits, testing::Values(Backend::sqlite, Backend::postgres), backendName);

class AnonymousBodies : public ServerTest {
protected:
    QStringList serverArguments() const override { return { "--dev-sign-in", "--limit", "bodies-in-flight-mib=64" }; }

    ScopedEnv m_reportsToken { "PEMMO_SERVER_MARKS_TOKEN", "reports-token" };
};

// The head of a code exchange that promises the most a form may take.
std::string codeExchangeHead()
{
    return "POST /token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 16384\r\n\r\n";
}

// Heads of callers not signed in whose bodies never come, from many addresses: as many as
// would take all 4 MiB of their room if it were counted by what heads promise. Without a
// token an error report is refused at once; otherwise each address holds 32 of them at
// once, which hold no room, until they are cut without a word; the rest are refused. A
// signed-in user's small write, a sign-in and a refresh from another address go on meanwhile.
TEST_P(AnonymousBodies, CallersNotSignedInTakeNoRoomOfSignedInUsers)
{
    allowManyDescriptors();
    const auto ann = signIn("ann@example.test");
    std::string refreshToken = ann.refreshToken;
    const struct {
        const char* what;
        std::string head;
        std::string firstAddress;
        int addresses;
        int perAddress;
        std::map<std::string, int> answers;
    } rounds[] = {
        { "reports without a token", reportHead(""), "127.0.0.2", 4, 256, { { "HTTP/1.1 401", 1024 } } },
        { "reports with the reports token", reportHead("reports-token"), "127.0.0.6", 4, 256,
            { { "HTTP/1.1 429", 896 }, { "", 128 } } },
        { "code exchanges", codeExchangeHead(), "127.0.2.1", 16, 64, { { "HTTP/1.1 429", 512 }, { "", 512 } } },
    };
    for (const auto& round : rounds) {
        std::vector<std::unique_ptr<RawConnection>> heads;
        const std::string prefix = round.firstAddress.substr(0, round.firstAddress.rfind('.') + 1);
        const int first = std::stoi(round.firstAddress.substr(prefix.size()));
        for (int a = first; a < first + round.addresses; ++a) {
            const std::string from = prefix + std::to_string(a);
            for (int i = 0; i < round.perAddress; ++i)
                heads.push_back(std::make_unique<RawConnection>(m_server->port(), round.head, from.c_str()));
        }
        EXPECT_EQ(client(ann).patch("users/" + ann.uid + "/devices/d", fieldsBody({ { "note", text(std::string(4'000, 'n')) } })).status, 200) << round.what;
        EXPECT_TRUE(signInOnServer(m_server->baseText(), "new" + round.firstAddress + "@example.test")) << round.what;
        httplib::Client http(m_server->baseText());
        const auto refreshed = http.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", refreshToken } });
        ASSERT_TRUE(refreshed) << round.what;
        EXPECT_EQ(refreshed->status, 200) << round.what << ": " << refreshed->body;
        refreshToken = json::parse(refreshed->body, nullptr, false).value("refresh_token", refreshToken);
        std::map<std::string, int> answers;
        for (const auto& head : heads) {
            EXPECT_TRUE(head->closedByPeer(30'000)) << round.what;
            ++answers[head->received().substr(0, 12)];
        }
        EXPECT_EQ(answers, round.answers) << round.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AnonymousBodies, testing::Values(Backend::sqlite, Backend::postgres), backendName);

class HeldHeads : public ServerTest {
protected:
    // Small bodies may take all of the 40 MiB.
    QStringList serverArguments() const override { return { "--dev-sign-in", "--limit", "bodies-in-flight-mib=40" }; }
};

// Heads of PATCHes of 64 KiB whose bodies never come, 320 from each of two accounts on two
// addresses each: as many as would take all 40 MiB of bodies in flight if they were counted
// by what heads promise. Each account holds 32 at once, which hold no room, until they are
// cut without a word; the rest are refused. Another user's small write, a sign-in and a
// refresh go on meanwhile.
TEST_P(HeldHeads, OfSignedInUsersTakeNoRoomOfOthers)
{
    allowManyDescriptors();
    const auto ann = signIn("ann@example.test");
    std::vector<std::unique_ptr<RawConnection>> heads;
    for (int a = 0; a < 2; ++a) {
        const auto holder = signIn("holder" + std::to_string(a) + "@example.test");
        const std::string head = "PATCH " + StoreClient::root() + "/users/" + holder.uid + "/devices/d HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + "Authorization: Bearer " + holder.idToken + "\r\nContent-Type: application/json\r\nContent-Length: 65536\r\n\r\n";
        for (int i = 0; i < 320; ++i) {
            const std::string from = "127.0.0." + std::to_string(2 + 2 * a + i % 2);
            heads.push_back(std::make_unique<RawConnection>(m_server->port(), head, from.c_str()));
        }
    }
    EXPECT_EQ(client(ann).patch("users/" + ann.uid + "/devices/d", fieldsBody({ { "note", text(std::string(4'000, 'n')) } })).status, 200);
    EXPECT_TRUE(signInOnServer(m_server->baseText(), "new@example.test"));
    httplib::Client http(m_server->baseText());
    const auto refreshed = http.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", ann.refreshToken } });
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200) << refreshed->body;
    std::map<std::string, int> answers;
    for (const auto& head : heads) {
        EXPECT_TRUE(head->closedByPeer(30'000));
        ++answers[head->received().substr(0, 12)];
    }
    EXPECT_EQ(answers, (std::map<std::string, int> { { "HTTP/1.1 429", 576 }, { "", 64 } }));
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldHeads, testing::Values(Backend::sqlite, Backend::postgres), backendName);

// A refresh as the pet sends it, in one write.
std::string refreshRequest(const std::string& token)
{
    return rawRequest("POST", "/v1/token", "Content-Type: application/x-www-form-urlencoded\r\n",
        "grant_type=refresh_token&refresh_token=" + token);
}

// A token of the shape of a server before seals, which only the database can tell from a real one.
std::string madeUpUnsealedToken(int n)
{
    std::string token(43, 'u');
    const std::string number = std::to_string(n);
    return token.replace(token.size() - number.size(), number.size(), number);
}

// Refreshes of made-up tokens of the shape before seals, 64 from each of 16 addresses, all
// waiting for the database: the first of them still waiting when the last is answered 503.
std::vector<std::unique_ptr<RawConnection>> doubtfulRefreshes(int port)
{
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int a = 0; a < 16; ++a) {
        const std::string from = "127.0.1." + std::to_string(a + 1);
        for (int i = 0; i < 64; ++i)
            waiting.push_back(std::make_unique<RawConnection>(port, refreshRequest(madeUpUnsealedToken(a * 64 + i)), from.c_str()));
    }
    return waiting;
}

// The store's writers held up (on the tables of sign-in and refresh with PostgreSQL,
// wholly with SQLite); any retired token presented again is late for its grace.
class AnonymousWrites : public ServerTest {
protected:
    QStringList serverArguments() const override { return { "--dev-sign-in", "--refresh-grace-ms", "0" }; }

    OutsideWriteLock holdWriters() const { return OutsideWriteLock(*m_server, "LOCK TABLE refresh_grants, grants IN ACCESS EXCLUSIVE MODE"); }
};

// Callers not signed in fill only their own queues: a signed-in user's write waits its turn
// beside a thousand made-up tokens from 16 addresses, and is taken once the hold ends.
TEST_P(AnonymousWrites, NeverFillTheQueueOfSignedInUsers)
{
    allowManyDescriptors();
    const auto ann = signIn("ann@example.test");
    OutsideWriteLock lock = holdWriters();
    ASSERT_TRUE(lock.isHeld());
    const auto madeUp = doubtfulRefreshes(m_server->port());
    ASSERT_TRUE(madeUp.back()->waitFor("HTTP/1.1 503", 10'000)) << "the queue of callers not signed in is full";
    RawConnection write(m_server->port(),
        rawRequest("PATCH", StoreClient::root() + "/users/" + ann.uid + "/devices/d",
            "Authorization: Bearer " + ann.idToken + "\r\nContent-Type: application/json\r\n", fieldsBody({}).dump()),
        "127.0.0.2");
    EXPECT_FALSE(write.waitFor("HTTP/1.1 503", 500)) << "refused while the hold lasts";
    lock.release();
    EXPECT_TRUE(write.waitFor("HTTP/1.1 200", 10'000)) << write.received();
}

// Refreshes and sign-ins the server can vouch for from their own bytes wait in a lane of
// their own: made-up tokens of the shape before seals fill only the other one, a retired
// token of a sign-in already revoked is refused at once however often it comes, and a
// live token's refresh and a real code's exchange are answered once the hold ends.
TEST_P(AnonymousWrites, RefreshesAndSignInsVouchedForHaveALaneOthersCannotFill)
{
    allowManyDescriptors();
    const auto ann = signIn("ann@example.test");
    const auto mallory = signIn("mallory@example.test");
    httplib::Client http(m_server->baseText());
    std::string latest = mallory.refreshToken;
    for (int i = 0; i < 2; ++i) {
        const auto refreshed = http.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", latest } });
        ASSERT_TRUE(refreshed && refreshed->status == 200);
        latest = json::parse(refreshed->body).value("refresh_token", "");
    }
    // Her first token, whose successor was used since, ends her sign-in.
    const auto ended = http.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", mallory.refreshToken } });
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->status, 400) << ended->body;
    const auto pending = codeOnServer(m_server->baseText(), "newcomer@example.test");
    ASSERT_TRUE(pending);

    OutsideWriteLock lock = holdWriters();
    ASSERT_TRUE(lock.isHeld());
    const auto madeUp = doubtfulRefreshes(m_server->port());
    ASSERT_TRUE(madeUp.back()->waitFor("HTTP/1.1 503", 10'000)) << "the doubtful lane is full";
    for (int i = 0; i < 256; ++i) {
        const std::string from = "127.0.2." + std::to_string(1 + i % 64);
        RawConnection retired(m_server->port(), refreshRequest(mallory.refreshToken), from.c_str());
        ASSERT_TRUE(retired.waitFor("HTTP/1.1 400", 2'000)) << i << ": " << retired.received();
    }
    RawConnection refresh(m_server->port(), refreshRequest(ann.refreshToken), "127.0.0.2");
    RawConnection exchange(m_server->port(),
        rawRequest("POST", "/token", "Content-Type: application/x-www-form-urlencoded\r\n", codeExchangeForm(*pending)), "127.0.0.2");
    EXPECT_FALSE(refresh.waitFor("HTTP/1.1", 500)) << "answered while the hold lasts: " << refresh.received();
    EXPECT_FALSE(exchange.waitFor("HTTP/1.1", 10)) << "answered while the hold lasts: " << exchange.received();
    lock.release();
    EXPECT_TRUE(refresh.waitFor("HTTP/1.1 200", 10'000)) << refresh.received();
    EXPECT_TRUE(exchange.waitFor("HTTP/1.1 200", 10'000)) << exchange.received();
}

INSTANTIATE_TEST_SUITE_P(Backends, AnonymousWrites, testing::Values(Backend::sqlite, Backend::postgres), backendName);



TEST_F(ServerOnPostgres, ServesAgainAfterPostgresRestartsWithoutARestartOfItsOwn)
{
    PemmoServer& server = *m_server;
    StoreClient store(server.baseText(), m_ann.idToken);
    const std::string doc = "users/" + m_ann.uid + "/devices/d";
    ASSERT_EQ(store.patch(doc, fieldsBody({})).status, 200);

    ASSERT_TRUE(m_cluster->restart()) << m_cluster->logTail();
    // A request that meets the cut may be asked to come again; the server must be back
    // within moments, and stay back.
    const auto write = [&](int i) { return store.patch(doc, fieldsBody({ { "n", text(std::to_string(i)) } })).status; };
    QDeadlineTimer back(10'000);
    while (write(-1) == 503 && !back.hasExpired())
        QThread::msleep(100);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(write(i), 200) << "write " << i << "\n" << server.errors() << "\nPostgreSQL:\n" << m_cluster->logTail();
        ASSERT_EQ(store.get(doc).status, 200) << "read " << i << "\n" << server.errors();
    }
    const std::string errors = server.errors();
    EXPECT_EQ(errors.find("failed:"), std::string::npos) << errors;
}

}
}
