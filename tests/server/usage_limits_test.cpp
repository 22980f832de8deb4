#include "tests/server/store_client.h"

#include <libpq-fe.h>
#include <sqlite3.h>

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
        if (step.status == 413)
            EXPECT_NE(reply.body["error"]["message"].get<std::string>().find("1 MiB"), std::string::npos) << reply.body.dump();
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

}
}
