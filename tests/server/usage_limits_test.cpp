#include "tests/server/push_stream_client.h"
#include "tests/server/store_client.h"

#include <QDir>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <thread>

namespace pemmo::test {
namespace {

using nlohmann::json;

// A document of about `bytes` bytes.
json sized(std::size_t bytes)
{
    return fieldsBody({ { "blob", text(std::string(bytes, 'b')) } });
}

json updateOf(const std::string& path, std::size_t bytes)
{
    return { { "update", { { "name", StoreClient::name(path) }, { "fields", sized(bytes)["fields"] } } } };
}

// Runs one statement on a stopped server's database from outside it, as an older
// server or an operator would.
bool runOutside(const std::string& database, const QString& dataFolder, const std::string& statement)
{
    if (database.empty()) {
        sqlite3* db = nullptr;
        const std::string file = dataFolder.toStdString() + "/pemmo.db";
        const bool done = sqlite3_open(file.c_str(), &db) == SQLITE_OK
            && sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return done;
    }
    PGconn* pg = PQconnectdb(database.c_str());
    PGresult* result = PQexec(pg, statement.c_str());
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(pg);
    return done;
}

constexpr int listReplyKib = 64;

class UsageLimits : public ServerTest {
protected:
    QStringList serverArguments() const override
    {
        return { "--dev-sign-in", "--limit", "user-storage-mib=1", "--limit", "list-reply-kib=" + QString::number(listReplyKib) };
    }
};

TEST_P(UsageLimits, AListEndsItsPageBeforeItsBytesPassTheLimitAndGoesOnFromItsToken)
{
    const auto ann = signIn("ann@example.test");
    StoreClient store = client(ann);
    const std::string pets = "users/" + ann.uid + "/devices/d/pets";
    // Seven of 20 kB, three to a page, then one larger than a page, which goes alone.
    json writes = json::array();
    std::vector<std::string> written;
    for (int p = 0; p < 8; ++p) {
        written.push_back("p" + std::to_string(p));
        writes.push_back(updateOf(pets + "/" + written.back(), p < 7 ? 20'000 : 100'000));
    }
    ASSERT_EQ(store.commit(writes).status, 200);

    std::vector<std::string> listed;
    std::vector<std::size_t> pageSizes;
    std::string token;
    for (int page = 0; page < 10; ++page) {
        const auto reply = store.get(pets + "?pageSize=1000" + (token.empty() ? "" : "&pageToken=" + token));
        ASSERT_EQ(reply.status, 200) << page;
        const auto& documents = reply.body["documents"];
        pageSizes.push_back(documents.size());
        EXPECT_TRUE(reply.body.dump().size() <= listReplyKib * 1024 || documents.size() == 1)
            << "page " << page << " of " << reply.body.dump().size() << " bytes";
        for (const auto& document : documents)
            listed.push_back(document["name"].get<std::string>().substr(StoreClient::name(pets + "/").size()));
        token = reply.body.value("nextPageToken", "");
        if (token.empty())
            break;
    }
    EXPECT_EQ(listed, written);
    EXPECT_EQ(pageSizes, (std::vector<std::size_t> { 3, 3, 1, 1 }));
}

TEST_P(UsageLimits, AUserKeepsNoMoreThanTheQuotaAndWhatIsRemovedMakesRoom)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    StoreClient annStore = client(ann);
    StoreClient boStore = client(bo);
    const std::string annPets = "users/" + ann.uid + "/devices/d/pets/";
    const json code = fieldsBody({ { "uid", text(ann.uid) }, { "pad", text(std::string(400'000, 'c')) } });
    struct Step {
        const char* what;
        std::function<StoreReply()> write;
        int status;
    };
    const Step steps[] = {
        { "800 kB in one backup", [&] { return annStore.commit(json::array({ updateOf(annPets + "a", 400'000), updateOf(annPets + "b", 400'000) })); }, 200 },
        { "300 kB more, past 1 MiB", [&] { return annStore.patch(annPets + "c", sized(300'000)); }, 413 },
        { "the same in a backup", [&] { return annStore.commit(json::array({ updateOf(annPets + "c", 300'000) })); }, 413 },
        { "another user's 900 kB", [&] { return boStore.patch("users/" + bo.uid + "/devices/d", sized(900'000)); }, 200 },
        { "a 400 kB document made small", [&] { return annStore.patch(annPets + "a", sized(10)); }, 200 },
        { "the 300 kB now", [&] { return annStore.patch(annPets + "c", sized(300'000)); }, 200 },
        { "a friend code of 400 kB", [&] { return annStore.post("codes?documentId=ANN123", code); }, 413 },
        { "the code after 400 kB are removed", [&] {
             EXPECT_EQ(annStore.remove(annPets + "b").status, 200);
             return annStore.post("codes?documentId=ANN123", code);
         }, 200 },
    };
    for (const auto& step : steps) {
        const auto reply = step.write();
        EXPECT_EQ(reply.status, step.status) << step.what << ": " << reply.body.dump();
        if (step.status == 413) {
            EXPECT_NE(reply.body["error"]["message"].get<std::string>().find("1 MiB"), std::string::npos) << reply.body.dump();
        }
    }
    EXPECT_EQ(annStore.get(annPets + "a").body["fields"], sized(10)["fields"]) << "a refused write changed nothing";
}

// A store from before users' storage was counted is counted once, when a server starts on it.
TEST_P(UsageLimits, AStoreFromBeforeTheQuotaIsCountedOnce)
{
    const std::string database = m_server->database();
    m_server.reset();
    const QTemporaryDir folder;
    const QString data = folder.filePath("data");
    std::string token;
    std::string pets;
    {
        PemmoServer before(database, data, serverArguments());
        ASSERT_TRUE(before.isRunning()) << before.errors();
        const auto ann = signInOnServer(before.baseText(), "ann@example.test");
        ASSERT_TRUE(ann);
        token = ann->idToken;
        pets = "users/" + ann->uid + "/devices/d/pets/";
        ASSERT_EQ(StoreClient(before.baseText(), token).patch(pets + "a", sized(900'000)).status, 200);
    }
    ASSERT_TRUE(runOutside(database, data, "DROP TABLE storage_use"));

    PemmoServer again(database, data, serverArguments());
    ASSERT_TRUE(again.isRunning()) << again.errors();
    StoreClient store(again.baseText(), token);
    EXPECT_EQ(store.patch(pets + "b", sized(300'000)).status, 413);
    EXPECT_EQ(store.patch(pets + "b", sized(1'000)).status, 200);
    const std::string log = again.errorsUntil("counted");
    EXPECT_NE(log.find("counted the documents each user keeps (1), for the storage limit"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Backends, UsageLimits, testing::Values(Backend::sqlite, Backend::postgres), backendName);

// A request's head as written, for a body sent apart.
std::string headOf(const std::string& method, const std::string& path, const std::string& token, std::size_t bodyBytes)
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
}

class WriteBudget : public ServerTest {
protected:
    QStringList serverArguments() const override
    {
        // Of 40 MiB of bodies in flight, 32 are kept for small ones and 2.5 for callers
        // not signed in: large bodies take 5.5 at most.
        return { "--dev-sign-in", "--limit", "user-writes=3", "--limit", "user-write-mib=1", "--limit", "bodies-in-flight-mib=40" };
    }
};

// A user's writes a minute, the hunt's look included, and their bytes: past either the
// next is refused from its head, with the seconds until there is room; others write on.
TEST_P(WriteBudget, AUserWritesAtMostTheBudgetAMinute)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    const auto cy = signIn("cy@example.test");
    StoreClient annStore = client(ann);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(annStore.send("GET", "/v1/hunt?have=&tz=0").status, 200) << i;
    RawConnection fourth(m_server->port(), headOf("GET", "/v1/hunt?have=&tz=0", ann.idToken, 0));
    EXPECT_TRUE(fourth.waitFor("HTTP/1.1 429")) << fourth.received();
    ASSERT_TRUE(fourth.waitFor("Retry-After: ")) << fourth.received();
    const int retryAfter = std::atoi(fourth.received().c_str() + fourth.received().find("Retry-After: ") + 13);
    EXPECT_TRUE(retryAfter > 0 && retryAfter <= 20) << "a write of three a minute comes back within 20 s: " << retryAfter;
    EXPECT_EQ(annStore.get("users/" + ann.uid + "/devices").status, 200) << "reads are not writes";

    StoreClient boStore = client(bo);
    const std::string device = "users/" + bo.uid + "/devices/d";
    EXPECT_EQ(boStore.patch(device, sized(600'000)).status, 200);
    EXPECT_EQ(boStore.patch(device, sized(600'000)).status, 429) << "past a mebibyte a minute";
    EXPECT_EQ(client(cy).patch("users/" + cy.uid + "/devices/d", sized(600'000)).status, 200) << "another user";
}

// A write spends the budget from its head: one whose body never comes costs its write, one
// refused for lack of room costs nothing, and a commit costs one write a document.
TEST_P(WriteBudget, HeldWritesSpendItRefusedOnesDoNotAndACommitSpendsOneADocument)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    const auto cy = signIn("cy@example.test");
    const auto dee = signIn("dee@example.test");
    StoreClient annStore = client(ann);
    const std::string device = "users/" + ann.uid + "/devices/d";
    {
        // Two backups of 2.75 MiB, sent but for their last byte, hold all the room of large
        // bodies until cut: the first the half of any pace, the second the steady half.
        constexpr std::size_t backupBytes = 2'883'584;
        std::vector<std::unique_ptr<RawConnection>> held;
        for (const auto* user : { &bo, &dee }) {
            held.push_back(std::make_unique<RawConnection>(m_server->port(),
                headOf("POST", StoreClient::root() + ":commit", user->idToken, backupBytes), "127.0.0.2"));
            ASSERT_TRUE(held.back()->send(std::string(backupBytes - 1, ' ')));
            ASSERT_TRUE(held.back()->waitUntilTaken()) << "the server reads the body as it comes";
            EXPECT_FALSE(held.back()->waitFor("HTTP/1.1", 100)) << held.back()->received();
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(annStore.patch(device, sized(100'000)).status, 503) << i;
        for (const auto& connection : held)
            EXPECT_TRUE(connection->closedByPeer(30'000)) << "a body that stops is cut";
    }
    // A head whose body never comes spends its write until it is cut.
    RawConnection silent(m_server->port(), headOf("PATCH", StoreClient::root() + "/" + device, ann.idToken, 100'000));
    EXPECT_TRUE(silent.closedByPeer(10'000));
    EXPECT_EQ(silent.received(), "");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(annStore.patch(device, sized(100'000)).status, 200) << i;
    EXPECT_EQ(annStore.patch(device, sized(100'000)).status, 429) << "the budget's three writes";

    StoreClient cyStore = client(cy);
    json writes = json::array();
    for (int p = 0; p < 3; ++p)
        writes.push_back(updateOf("users/" + cy.uid + "/devices/d/pets/p" + std::to_string(p), 100));
    EXPECT_EQ(cyStore.commit(writes).status, 200);
    EXPECT_EQ(cyStore.patch("users/" + cy.uid + "/devices/d", sized(100)).status, 429) << "three documents are three writes";
}

INSTANTIATE_TEST_SUITE_P(Backends, WriteBudget, testing::Values(Backend::sqlite), backendName);

class AddressWrites : public ServerTest {
protected:
    QStringList serverArguments() const override { return { "--dev-sign-in", "--limit", "address-writes=5" }; }
};

// Callers not signed in write (sign in, refresh) a few times a minute from one address
// (here five): past them the next is refused from its head, with the seconds until there
// is room; other addresses and signed-in users write on.
TEST_P(AddressWrites, CallersNotSignedInWriteAFewTimesAMinuteFromOneAddress)
{
    const auto ann = signIn("ann@example.test");
    const std::string form = "grant_type=refresh_token&refresh_token=made.up.token";
    const std::string refresh = "POST /v1/token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
    for (int i = 0; i < 5; ++i) {
        RawConnection made(m_server->port(), refresh, "127.0.0.2");
        EXPECT_TRUE(made.waitFor("HTTP/1.1 400")) << i << ": " << made.received();
    }
    RawConnection sixth(m_server->port(), refresh, "127.0.0.2");
    EXPECT_TRUE(sixth.waitFor("HTTP/1.1 429")) << sixth.received();
    ASSERT_TRUE(sixth.waitFor("Retry-After: ")) << sixth.received();
    const int retryAfter = std::atoi(sixth.received().c_str() + sixth.received().find("Retry-After: ") + 13);
    EXPECT_TRUE(retryAfter > 0 && retryAfter <= 12) << "five a minute come back within 12 s: " << retryAfter;
    RawConnection elsewhere(m_server->port(), refresh, "127.0.0.3");
    EXPECT_TRUE(elsewhere.waitFor("HTTP/1.1 400")) << elsewhere.received();
    const std::string note = sized(4'000).dump();
    RawConnection signedIn(m_server->port(),
        headOf("PATCH", StoreClient::root() + "/users/" + ann.uid + "/devices/d", ann.idToken, note.size()) + note, "127.0.0.2");
    EXPECT_TRUE(signedIn.waitFor("HTTP/1.1 200")) << signedIn.received();
}

INSTANTIATE_TEST_SUITE_P(Backends, AddressWrites, testing::Values(Backend::sqlite), backendName);

// The free mebibytes of the disk the test servers keep their data on (a temporary folder).
std::uint64_t freeMibOfTemporaryFolders()
{
    struct statvfs disk {};
    if (::statvfs(QDir::tempPath().toLocal8Bit().constData(), &disk) != 0)
        return 0;
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize >> 20;
}

// A disk reserve of `times` the free room of the data folder's disk: at 2 the disk is
// below the reserve and above its floor (a quarter of it), at 8 under the floor. The
// margins leave room for others writing on the disk meanwhile.
class DiskReserve : public ServerTest {
protected:
    QStringList reserveOf(std::uint64_t times) const
    {
        return { "--dev-sign-in", "--limit", "disk-reserve-mib=" + QString::number(freeMibOfTemporaryFolders() * times + 1) };
    }
};

class NearlyFullDisk : public DiskReserve {
protected:
    QStringList serverArguments() const override { return reserveOf(2); }
};

TEST_P(NearlyFullDisk, TakesSignInAndSmallWritesAndSaysSo)
{
    const auto ann = signIn("ann@example.test");
    StoreClient store = client(ann);
    const std::string device = "users/" + ann.uid + "/devices/d";
    const auto large = store.patch(device, sized(100'000));
    EXPECT_EQ(large.status, 507) << large.body.dump();
    EXPECT_EQ(store.patch(device, sized(4'000)).status, 200);
    EXPECT_EQ(store.send("GET", "/v1/hunt?have=&tz=0").status, 200);
    const std::string log = m_server->errorsUntil("kept back");
    EXPECT_NE(log.find("MiB kept back: only small writes (sign-in, notes, settings), a few a minute, are taken until there is "
                       "room again"),
        std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Backends, NearlyFullDisk, testing::Values(Backend::sqlite), backendName);

class FullDisk : public DiskReserve {
protected:
    QStringList serverArguments() const override { return reserveOf(8); }
};

// Under the disk's last room only sign-in and what frees room are taken, so nobody is
// locked out of the account that could make room. PostgreSQL keeps its own disk, which
// this server cannot see: there the reserve is PostgreSQL's, and every write is taken.
TEST_P(FullDisk, TakesOnlySignInAndDeletesUnderTheFloorWithSqlite)
{
    const auto ann = signIn("ann@example.test");
    StoreClient store = client(ann);
    const std::string device = "users/" + ann.uid + "/devices/d";
    const bool isSqlite = GetParam() == Backend::sqlite;
    const auto note = store.patch(device, sized(1'000));
    EXPECT_EQ(note.status, isSqlite ? 507 : 200) << note.body.dump();
    EXPECT_EQ(store.patch(device + "/pets/p", sized(100'000)).status, isSqlite ? 507 : 200);
    EXPECT_EQ(store.remove(device).status, 200);
    const auto bo = signIn("bo@example.test");
    EXPECT_FALSE(bo.refreshToken.empty()) << "a new sign-in";
    httplib::Client http(m_server->baseText());
    const auto refreshed = http.Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", bo.refreshToken } });
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200) << refreshed->body;
    if (isSqlite) {
        const std::string log = m_server->errorsUntil("deletes");
        EXPECT_NE(log.find("only sign-in and deletes are taken until there is room again"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FullDisk, testing::Values(Backend::sqlite, Backend::postgres), backendName);

// A PostgreSQL whose disk is full refuses every write that grows a table: each is answered
// 507, and the log says so in one line a minute however often users write.
TEST_F(ServerOnPostgres, AnswersEachWrite507WhenItsDiskIsFullAndSaysSoOnceAMinute)
{
    PemmoServer& server = *m_server;
    // What PostgreSQL says when it cannot extend a table's file.
    ASSERT_TRUE(runOutside(server.database(), {},
        "CREATE FUNCTION no_room() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION"
        " 'could not extend file \"base/16384/16390\": No space left on device' USING ERRCODE = 'disk_full',"
        " HINT = 'Check free disk space.'; END $$;"
        " CREATE TRIGGER no_room BEFORE INSERT OR UPDATE ON documents FOR EACH ROW EXECUTE FUNCTION no_room()"));
    (void)server.errors();
    StoreClient store(server.baseText(), m_ann.idToken);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.patch("users/" + m_ann.uid + "/devices/d" + std::to_string(i), fieldsBody({})).status, 507) << i;
    const std::string log = server.errorsUntil("No space left on device");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("the database has no room for writes: could not extend file"), std::string::npos) << log;
}

class BodiesInFlight : public ServerTest {
protected:
    // 80 MiB of bodies in flight: 32 kept for small ones and 5 for callers not signed in,
    // and of the 43 large ones may take, half only for bodies that come at pace.
    QStringList serverArguments() const override { return { "--dev-sign-in", "--limit", "bodies-in-flight-mib=80" }; }
};

// Senders trickling large bodies (faster than the slowest rate, slower than the steady
// one) hold half the room of large bodies at most: what of their bytes does not fit it
// must come at the steady pace, so theirs past it are cut or refused (a user takes one
// backup's worth of the second half), and a backup sent at pace comes in beside them, as
// small writes do.
TEST_P(BodiesInFlight, TricklingBodiesHoldHalfTheRoomOfLargeOnes)
{
    const auto ann = signIn("ann@example.test");
    const auto bo = signIn("bo@example.test");
    const auto cy = signIn("cy@example.test");
    const auto dee = signIn("dee@example.test");
    const std::string commit = StoreClient::root() + ":commit";
    // Six backups of 8 MiB, 7 MiB of each sent at once, one after the other: two fit the
    // first half, the next two go on in the second, two find no room.
    std::vector<std::unique_ptr<RawConnection>> trickles;
    const std::string burst(7 << 20, ' ');
    for (const auto& [user, from] : { std::pair(&ann, "127.0.0.2"), std::pair(&bo, "127.0.0.3") }) {
        for (int i = 0; i < 3; ++i) {
            trickles.push_back(std::make_unique<RawConnection>(m_server->port(), headOf("POST", commit, user->idToken, 8 << 20), from));
            (void)trickles.back()->send(burst);
            (void)trickles.back()->waitUntilTaken();
        }
    }
    const auto ended = [&] { return std::count_if(trickles.begin(), trickles.end(), [](const auto& c) { return !c->isOpen(); }); };
    const std::string second(16 * 1024, ' ');
    for (int s = 0; s < 45 && ended() < 4; ++s) {
        for (const auto& trickle : trickles) {
            trickle->send(second);
            (void)trickle->closedByPeer(10);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    EXPECT_EQ(ended(), 4) << "trickling bodies past the first half are cut or refused";

    EXPECT_EQ(client(cy).patch("users/" + cy.uid + "/devices/d", sized(4'000)).status, 200) << "a small write";
    json writes = json::array();
    for (int p = 0; p < 8; ++p)
        writes.push_back(updateOf("users/" + dee.uid + "/devices/d/pets/p" + std::to_string(p), 1'000'000));
    StoreClient pet(m_server->baseText(), dee.idToken, std::chrono::seconds(30));
    EXPECT_EQ(pet.commit(writes).status, 200) << "a backup sent at pace";
    EXPECT_EQ(ended(), 4) << "the first half keeps its trickling bodies";
    // Each of them lost a body's place in the second half, which it may not take again at
    // once: trickling senders cannot keep it full by opening again as they are cut.
    RawConnection again(m_server->port(), headOf("POST", commit, ann.idToken, 8 << 20) + "{", "127.0.0.2");
    EXPECT_TRUE(again.waitFor("HTTP/1.1 503")) << again.received();
}

INSTANTIATE_TEST_SUITE_P(Backends, BodiesInFlight, testing::Values(Backend::sqlite), backendName);

class SlowBodies : public ServerTest {
protected:
    QStringList serverArguments() const override
    {
        return { "--dev-sign-in", "--limit", "head-seconds=1", "--limit", "body-rate-kib=64", "--limit", "body-pause-seconds=1" };
    }
};

// A head has its own time; a body is timed by its progress, not as a whole. Each case
// takes two or three seconds, since the limits it shows are of that order.
TEST_P(SlowBodies, ABodyKeepingToTheRateComesInWhileOneDrippedIsCut)
{
    const auto ann = signIn("ann@example.test");
    const std::string body = sized(300'000).dump();
    const std::string head = headOf("PATCH", StoreClient::root() + "/users/" + ann.uid + "/devices/d", ann.idToken, body.size());
    {
        // 300 kB in 2 s, four times the slowest rate: twice the head's time in all.
        RawConnection steady(m_server->port(), head);
        for (std::size_t sent = 0; sent < body.size(); sent += 15'000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(steady.send(body.substr(sent, 15'000)));
        }
        EXPECT_TRUE(steady.waitFor("HTTP/1.1 200")) << steady.received();
    }
    {
        // A byte every 100 ms is cut within the pause it may take, with nothing said.
        RawConnection dripped(m_server->port(), head + "{");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 30 && dripped.send(" ") && !dripped.closedByPeer(100); ++i) { }
        EXPECT_TRUE(dripped.closedByPeer(0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
        EXPECT_EQ(dripped.received(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SlowBodies, testing::Values(Backend::sqlite), backendName);

}
}
