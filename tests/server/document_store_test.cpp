/*
 * Sends document requests to a running server on SQLite and on PostgreSQL and checks the status
 * codes, the reply bodies and what the store holds afterwards. The fixture signs in one account
 * and keeps the path of its user document; the tests build a client for that account and address
 * collections and documents by appending to that path. Refusals are mostly followed by a read, so
 * a test fails if a refused request still wrote something. Small helpers generate the inputs that
 * are awkward to write by hand: page tokens, deeply nested JSON and document paths of an exact
 * length.
 */
#include "tests/server/store_client.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace pemmo::test {
namespace {

using nlohmann::json;

class DocumentStore : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before signing in.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_account = signIn("dana@example.test");
        // A collection and an id with no slash at either end. Tests add "/devices" for a
        // collection below it or "/devices/d" for a document there.
        m_base = "users/" + m_account.uid;
    }

    ServerAccount m_account;
    std::string m_base;
};

TEST_P(DocumentStore, CreatesReadsReplacesMasksAndDeletes)
{
    StoreClient store = client(m_account);

    const auto made = store.post(m_base + "/inbox", fieldsBody({ { "kind", text("hello") }, { "at", { { "integerValue", 42 } } } }));
    ASSERT_EQ(made.status, 200) << made.body.dump();
    const std::string name = made.body["name"];
    // The post gave no documentId, so the server chose the id; it is the part of the returned name
    // after the last slash.
    const std::string id = name.substr(name.rfind('/') + 1);
    EXPECT_EQ(name, StoreClient::name(m_base + "/inbox/" + id));
    EXPECT_EQ(id.size(), 20u);
    // The value was sent as the JSON number 42 and comes back as the string "42".
    EXPECT_EQ(made.body["fields"]["at"]["integerValue"], "42") << "integers are read back as decimal text";

    const std::string doc = m_base + "/friends/f1";
    EXPECT_EQ(store.post(m_base + "/friends?documentId=f1", fieldsBody({ { "name", text("A") }, { "pet", text("p") } })).status, 200);
    // Posting to an id already taken is a conflict, unlike a patch, which creates or changes the
    // document as needed.
    EXPECT_EQ(store.post(m_base + "/friends?documentId=f1", fieldsBody({ { "name", text("B") } })).status, 409);

    // A mask changes the named fields only, and removes a named one the body lacks.
    const auto masked = store.patch(doc + "?updateMask.fieldPaths=name&updateMask.fieldPaths=since",
        fieldsBody({ { "name", text("C") }, { "pet", text("ignored") } }));
    ASSERT_EQ(masked.status, 200);
    // "pet" stays "p" although the body sends "ignored", because the mask does not name it.
    // "since" is in the mask but in neither the body nor the document, so removing it has no
    // effect.
    EXPECT_EQ(masked.body["fields"], json({ { "name", text("C") }, { "pet", text("p") } }));

    // Without a mask the fields are replaced whole.
    store.patch(doc, fieldsBody({ { "since", { { "integerValue", "7" } } } }));
    // "name" and "pet" are gone because this patch carried no mask and its body held only "since".
    EXPECT_EQ(store.get(doc).body["fields"], json({ { "since", { { "integerValue", "7" } } } }));

    const auto deleted = store.remove(doc);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, json::object());
    const auto gone = store.get(doc);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body["error"]["status"], "NOT_FOUND");
    EXPECT_EQ(store.remove(doc).status, 200) << "deleting what is gone is no error";
}

TEST_P(DocumentStore, ListsAPageInIdOrder)
{
    StoreClient store = client(m_account);
    // The ids are written out of order, so a listing in order of creation would give c, a and fail
    // the checks below.
    for (const char* id : { "c", "a", "b" })
        store.patch(m_base + "/devices/" + id, fieldsBody({ { "platform", text(id) } }));
    // A document in a collection below device "a". It must not raise the count of three that the
    // full listing expects.
    store.patch(m_base + "/devices/a/pets/p", fieldsBody({}));

    const auto page = store.get(m_base + "/devices?pageSize=2");
    ASSERT_EQ(page.status, 200);
    ASSERT_EQ(page.body["documents"].size(), 2u);
    EXPECT_EQ(page.body["documents"][0]["name"], StoreClient::name(m_base + "/devices/a"));
    EXPECT_EQ(page.body["documents"][1]["name"], StoreClient::name(m_base + "/devices/b"));
    EXPECT_EQ(store.get(m_base + "/devices").body["documents"].size(), 3u) << "subcollections are not listed";
    // An empty collection is answered with 200-style content of a bare object: the "documents" key
    // is left out rather than sent as an empty array.
    EXPECT_EQ(store.get(m_base + "/empty").body, json::object());
}

TEST_P(DocumentStore, CommitsAllWritesOrNone)
{
    StoreClient store = client(m_account);
    const std::string device = m_base + "/devices/d";
    // The second write makes a document below the one the first write makes, so a parent and its
    // child can go in one commit.
    const json good = json::array({
        { { "update", { { "name", StoreClient::name(device) }, { "fields", { { "platform", text("linux") } } } } } },
        { { "update", { { "name", StoreClient::name(device + "/pets/p1") }, { "fields", { { "temper", text("{}") } } } } } },
    });
    const auto done = store.commit(good);
    ASSERT_EQ(done.status, 200) << done.body.dump();
    EXPECT_EQ(done.body["writeResults"].size(), 2u);
    EXPECT_EQ(store.get(device + "/pets/p1").status, 200);

    json refused = good;
    // This write would succeed by itself. It comes before the refused one, so a server that
    // applied writes one by one without undoing them would leave "changed" behind.
    refused[0]["update"]["fields"]["platform"] = text("changed");
    // The path lies under another user's document, which this account may not write, hence 403 for
    // the whole commit.
    refused.push_back({ { "update", { { "name", StoreClient::name("users/someone-else/devices/x") }, { "fields", json::object() } } } });
    EXPECT_EQ(store.commit(refused).status, 403);
    EXPECT_EQ(store.get(device).body["fields"]["platform"]["stringValue"], "linux") << "a refused commit writes nothing";
}

// The URL alphabet without padding leaves no '+', '/' or '=' in the result, so it can go into a
// query string unescaped. The input may hold any bytes, including zero, since its length is taken
// from the string.
std::string base64Url(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// A JSON value of maps and lists nested `depth` deep.
std::string nested(int depth)
{
    // Even levels open a map and odd levels a list, and the second loop closes them in reverse.
    // nested(2) gives {"a":[]}. The depth must be even for well-formed JSON: with an odd one the
    // innermost map has a key and no value.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "[" : R"({"a":)";
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "]" : "}";
    return text;
}

// Bad input of every kind gets a 4xx and leaves the store as it was.
TEST_P(DocumentStore, RefusesBadInputAndChangesNothing)
{
    StoreClient store = client(m_account);
    const std::string doc = m_base + "/devices/keep";
    ASSERT_EQ(store.patch(doc, fieldsBody({ { "platform", text("linux") } })).status, 200);
    // The whole listing is kept and compared after the last case, so a changed field, an extra
    // document or a lost one shows up.
    const json before = store.get(m_base + "/devices").body;

    // The cases hold full request paths, unlike the paths given to get and patch. The slash added
    // here is cut off again in the commit cases, where ":commit" follows the root directly.
    const std::string root = StoreClient::root() + "/";
    // Well-formed JSON whose single string is 17 MiB long, so its size is the only thing wrong
    // with it.
    const std::string huge = R"({"fields":{"x":{"stringValue":")" + std::string(17 * 1024 * 1024, 'a') + "\"}}}";
    struct Case {
        const char* what;
        std::string method;
        std::string path;
        std::string body;
    };
    // Each row is meant to have one defect, so the rest of it should stay valid when edited. For
    // example, 18446744073709551615 is 2^64 - 1, which is above the largest signed 64-bit integer,
    // 9223372036854775807. The zero byte is appended as a one-character std::string because a zero
    // inside a literal would end the text there. The depth of 100,000 is even, so the nested
    // values parse as JSON and only their depth or kind can be refused.
    const std::vector<Case> cases {
        { "truncated JSON", "PATCH", root + doc, R"({"fields": {"platform": {"stringVal)" },
        { "not a map", "PATCH", root + doc, "[1,2]" },
        { "unknown field kind", "PATCH", root + doc, R"({"fields":{"platform":{"mapValue":{}}}})" },
        { "two kinds in one value", "PATCH", root + doc, R"({"fields":{"platform":{"stringValue":"a","integerValue":"1"}}})" },
        { "integer that is not one", "PATCH", root + doc, R"({"fields":{"n":{"integerValue":"12x"}}})" },
        { "integer out of range", "PATCH", root + doc, R"({"fields":{"n":{"integerValue":"99999999999999999999"}}})" },
        { "integer number past 64 bits", "PATCH", root + doc, R"({"fields":{"n":{"integerValue":18446744073709551615}}})" },
        { "timestamp that is not one", "PATCH", root + doc, R"({"fields":{"t":{"timestampValue":"yesterday"}}})" },
        { "a day its month lacks", "PATCH", root + doc, R"({"fields":{"t":{"timestampValue":"2026-02-31T00:00:00Z"}}})" },
        { "29 February of a common year", "PATCH", root + doc, R"({"fields":{"t":{"timestampValue":"2025-02-29T00:00:00Z"}}})" },
        { "a commit write with a transform", "POST", root.substr(0, root.size() - 1) + ":commit",
            R"({"writes":[{"update":{"name":")" + StoreClient::name(doc) + R"(","fields":{}},"updateTransforms":[]}]})" },
        { "a list in another order", "GET", root + m_base + "/devices?orderBy=platform", "" },
        { "a page token of another list", "GET", root + m_base + "/devices?pageToken=dXNlcnMvb3RoZXI", "" },
        { "a page token not UTF-8", "GET", root + m_base + "/devices?pageToken=" + base64Url(m_base + "/devices/\xff\xfe"), "" },
        { "a page token holding a zero byte", "GET",
            root + m_base + "/devices?pageToken=" + base64Url(m_base + "/devices/a" + std::string(1, '\0')), "" },
        { "fields not a map", "PATCH", root + doc, R"({"fields":"platform"})" },
        { "huge body", "PATCH", root + doc, huge },
        { "id with an encoded slash", "PATCH", root + m_base + "/devices/a%2Fb", R"({"fields":{}})" },
        { "id of two dots", "PATCH", root + m_base + "/devices/..", R"({"fields":{}})" },
        { "encoded dots", "PATCH", root + m_base + "/devices/%2E%2E", R"({"fields":{}})" },
        { "empty segment", "GET", root + m_base + "//devices", "" },
        { "broken escape", "GET", root + m_base + "/devices/%zz", "" },
        { "bad documentId", "POST", root + m_base + "/devices?documentId=..", R"({"fields":{}})" },
        { "page size not a number", "GET", root + m_base + "/devices?pageSize=many", "" },
        { "commit without writes", "POST", root.substr(0, root.size() - 1) + ":commit", R"({"writes":5})" },
        { "commit of a delete", "POST", root.substr(0, root.size() - 1) + ":commit",
            R"({"writes":[{"delete":")" + StoreClient::name(doc) + R"("}]})" },
        { "commit naming another root", "POST", root.substr(0, root.size() - 1) + ":commit",
            R"({"writes":[{"update":{"name":"projects/other/x/)" + doc + R"(","fields":{}}}]})" },
        { "PATCH on a collection", "PATCH", root + m_base + "/devices", R"({"fields":{}})" },
        { "a value nested 100,000 deep", "PATCH", root + doc,
            R"({"fields":{"x":)" + nested(100'000) + "}}" },
        { "a commit nested 100,000 deep", "POST", root.substr(0, root.size() - 1) + ":commit",
            R"({"writes":)" + nested(100'000) + "}" },
    };
    for (const auto& c : cases) {
        // The body goes out as raw text, which lets malformed JSON reach the server.
        const auto reply = store.send(c.method, c.path, c.body);
        // These checks do not stop the loop, so one run reports every failing case by its name.
        EXPECT_GE(reply.status, 400) << c.what;
        EXPECT_LT(reply.status, 500) << c.what;
    }
    EXPECT_EQ(store.get(m_base + "/devices").body, before);
}

TEST_P(DocumentStore, KeepsPreconditionsAndTurnsPages)
{
    StoreClient store = client(m_account);
    const std::string doc = m_base + "/devices/d";
    const auto made = store.patch(doc, fieldsBody({ { "platform", text("linux") } }));
    ASSERT_EQ(made.status, 200);
    const auto update = [&](const json& precondition) {
        return json { { "update", { { "name", StoreClient::name(doc) }, { "fields", { { "platform", text("changed") } } } } },
            { "currentDocument", precondition } };
    };
    // The document exists, so requiring that it does not must fail.
    EXPECT_EQ(store.commit(json::array({ update({ { "exists", false } }) })).status, 400);
    EXPECT_EQ(store.commit(json::array({ update({ { "updateTime", "2020-01-01T00:00:00.000000Z" } }) })).status, 400);
    EXPECT_EQ(store.commit(json::array({ update({ { "bogus", 1 } }) })).status, 400);
    EXPECT_EQ(store.patch(m_base + "/devices/none?currentDocument.exists=true", fieldsBody({})).status, 400);
    EXPECT_EQ(store.get(doc).body["fields"]["platform"], text("linux")) << "a failed precondition writes nothing";
    // The patch that required an existing document must not have created one.
    EXPECT_EQ(store.get(m_base + "/devices/none").status, 404);
    // The time from the first patch still matches, which also shows that the refused commits left
    // the document's update time alone.
    EXPECT_EQ(store.commit(json::array({ update({ { "updateTime", made.body["updateTime"] } }) })).status, 200);
    EXPECT_EQ(store.get(doc).body["fields"]["platform"], text("changed"));

    for (const char* id : { "a", "b", "c", "e" })
        store.patch(m_base + "/devices/" + id, fieldsBody({}));
    std::vector<std::string> names;
    std::string token;
    // Five documents at two a page take three pages: a b, c d, e. The bound of four leaves room
    // for an empty last page and ends the loop if the server keeps returning tokens.
    for (int page = 0; page < 4; ++page) {
        const auto reply = store.get(m_base + "/devices?pageSize=2" + (token.empty() ? "" : "&pageToken=" + token));
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        // "documents" is missing from the reply when a page is empty, so an empty array stands in
        // for it.
        for (const auto& document : reply.body.value("documents", json::array()))
            names.push_back(document["name"].get<std::string>().substr(StoreClient::name(m_base + "/devices/").size()));
        token = reply.body.value("nextPageToken", "");
        if (token.empty())
            break;
    }
    EXPECT_EQ(names, (std::vector<std::string> { "a", "b", "c", "d", "e" }));
}

TEST_P(DocumentStore, EachWriteOfADocumentIsLaterThanTheOneBefore)
{
    StoreClient store = client(m_account);
    const std::string doc = m_base + "/devices/d";
    const auto update = [&](const std::string& platform) {
        return json { { "update", { { "name", StoreClient::name(doc) }, { "fields", { { "platform", text(platform) } } } } } };
    };
    // Three writes of one document in one commit, within one tick of the clock.
    const auto committed = store.commit(json::array({ update("a"), update("b"), update("c") }));
    ASSERT_EQ(committed.status, 200) << committed.body.dump();
    const auto& results = committed.body["writeResults"];
    std::vector<std::string> times;
    for (const auto& result : results)
        times.push_back(result["updateTime"]);
    ASSERT_EQ(times.size(), 3u);
    // The times are compared as text. That agrees with their order in time as long as the server
    // writes them all in one fixed-width format.
    EXPECT_LT(times[0], times[1]);
    EXPECT_LT(times[1], times[2]);
    // The commit reports the time of its last write, and the stored document carries the same one.
    EXPECT_EQ(committed.body["commitTime"], times[2]);
    EXPECT_EQ(store.get(doc).body["updateTime"], times[2]);
    // A write that saw the second version does not overwrite the third.
    auto stale = update("d");
    // times[1] belongs to the version with "b", while the store now holds "c", so the precondition
    // fails.
    stale["currentDocument"] = { { "updateTime", times[1] } };
    EXPECT_EQ(store.commit(json::array({ stale })).status, 400);
    EXPECT_EQ(store.get(doc).body["fields"]["platform"], text("c"));

    // Writes as fast as one client sends them, most within the same millisecond.
    for (int i = 0; i < 20; ++i) {
        const auto written = store.patch(doc, fieldsBody({ { "n", text(std::to_string(i)) } }));
        ASSERT_EQ(written.status, 200);
        // The first pass compares with the third write of the commit, later ones with the patch
        // before. Equal times fail too, so the server has to move the time on even when its clock
        // has not.
        EXPECT_LT(times.back(), written.body["updateTime"].get<std::string>()) << "write " << i;
        times.push_back(written.body["updateTime"]);
    }
}

// A document path below `base` of exactly `bytes` bytes, of ids that do not compress.
std::string pathOfBytes(const std::string& base, std::size_t bytes)
{
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::uint32_t seed = 12345;
    std::string path = base;
    while (path.size() < bytes) {
        // Three bytes go to "/c/". The base must be at least four bytes shorter than the target,
        // or the unsigned subtraction wraps or the last id is empty.
        const std::size_t left = bytes - path.size() - 3;
        // Taking 200 only when more than 253 remain keeps the last id from coming out empty. With
        // 254 left, 200 are used and the next round has 254 - 200 - 3 = 51 for its id.
        const std::size_t id = left > 253 ? 200 : left;
        path += "/c/";
        for (std::size_t i = 0; i < id; ++i) {
            seed = seed * 1'664'525u + 1'013'904'223u;
            // The top six bits of the 32-bit seed give 0 to 63, one index for each of the 64
            // characters. The fixed seed makes the same path on each run for the same base and
            // length.
            path += alphabet[seed >> 26];
        }
    }
    return path;
}

// One limit on a document's path on both stores: at it a document is made, past it the
// write is refused with 400, however it is asked for.
TEST_P(DocumentStore, MakesDocumentsAtPathsUpToOneLimit)
{
    StoreClient store = client(m_account);
    const std::size_t limit = 1024;
    const std::string longest = pathOfBytes(m_base, limit);
    ASSERT_EQ(longest.size(), limit);
    const auto made = store.patch(longest, fieldsBody({ { "n", text("1") } }));
    EXPECT_EQ(made.status, 200) << made.body.dump();
    EXPECT_EQ(store.get(longest).status, 200);
    const std::string collection = longest.substr(0, longest.rfind('/'));
    EXPECT_EQ(store.get(collection).body["documents"].size(), 1u);
    EXPECT_EQ(store.remove(longest).status, 200);

    // The first size is one byte past the limit, to pin the boundary exactly.
    for (const std::size_t bytes : { limit + 1, std::size_t { 2235 }, std::size_t { 4000 } }) {
        const std::string path = pathOfBytes(m_base, bytes);
        const std::string parent = path.substr(0, path.rfind('/'));
        const std::string id = path.substr(path.rfind('/') + 1);
        // All three requests are sent while this array is built, before any reply is checked.
        const struct {
            const char* what;
            StoreReply reply;
        } asks[] = {
            { "PATCH", store.patch(path, fieldsBody({})) },
            { "POST with its id", store.post(parent + "?documentId=" + id, fieldsBody({})) },
            { "a commit", store.commit(json::array({ { { "update", { { "name", StoreClient::name(path) }, { "fields", json::object() } } } } })) },
        };
        for (const auto& ask : asks) {
            EXPECT_EQ(ask.reply.status, 400) << ask.what << " at " << bytes << " bytes";
            EXPECT_EQ(ask.reply.body["error"].value("message", ""), "a document's path takes at most 1024 bytes") << ask.what;
        }
        // Only writing is refused for length. Reading such a path finds nothing and deleting it
        // succeeds, as for any missing document.
        EXPECT_EQ(store.get(path).status, 404) << bytes;
        EXPECT_FALSE(store.get(parent).body.contains("documents")) << bytes;
        EXPECT_EQ(store.remove(path).status, 200) << bytes;
    }
}

// A document an older server made on SQLite at a path past today's limit is still read,
// listed, changed and deleted; once gone, it cannot be made there again.
TEST_P(DocumentStore, DocumentsAtLongerPathsAnOlderServerKeptStayServed)
{
    if (GetParam() != Backend::sqlite)
        GTEST_SKIP() << "PostgreSQL never took such a path";
    StoreClient store = client(m_account);
    // Far past the 1024 bytes allowed for a new document, so the row has to be put into the
    // database directly.
    const std::string path = pathOfBytes(m_base, 5000);
    const std::string parent = path.substr(0, path.rfind('/'));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_server->dataFolder() + "/pemmo.db").toStdString().c_str(), &db), SQLITE_OK);
        // The server has the same file in use, so the insert waits up to ten seconds for a lock
        // instead of failing at once.
        sqlite3_busy_timeout(db, 10'000);
        // The collection column holds the parent path, by which the listing below finds the row.
        // The generated ids contain no quote that could end the SQL string early.
        const std::string insert = "INSERT INTO documents (path, collection, fields, created_us, updated_us) VALUES ('" + path
            + "', '" + parent + "', '{}', 1, 1)";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is freed only after the check above has copied it into its output; freeing
        // null does nothing.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    EXPECT_EQ(store.get(path).status, 200);
    EXPECT_EQ(store.get(parent).body["documents"].size(), 1u);
    EXPECT_EQ(store.patch(path, fieldsBody({ { "n", text("2") } })).status, 200);
    EXPECT_EQ(store.get(path).body["fields"]["n"], text("2"));
    EXPECT_EQ(store.remove(path).status, 200);
    EXPECT_EQ(store.get(path).status, 404);
    // The same kind of patch succeeded while the document existed. Now it would create one, so the
    // length limit applies.
    EXPECT_EQ(store.patch(path, fieldsBody({})).status, 400);
}

TEST_P(DocumentStore, LookupsOfOthersFriendCodesAreLimitedPerUserAndAddress)
{
    ASSERT_EQ(client(m_account).post("codes?documentId=DANA22", fieldsBody({ { "uid", text(m_account.uid) } })).status, 200);
    const auto lookUp = [&](const ServerAccount& who, const std::string& code) { return client(who).get("codes/" + code).status; };
    // A user's own code is looked up as often as it likes.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(lookUp(m_account, "DANA22"), 200) << i;
    // Others' codes, found or not, 30 an hour for a user and 60 for an address.
    const auto eve = signIn("eve@example.test");
    // Odd rounds ask for the existing code and even ones for ZZZZ10 to ZZZZ38, which do not exist,
    // so misses are shown to use up the allowance like hits.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(lookUp(eve, i % 2 ? "DANA22" : "ZZZZ" + std::to_string(10 + i)), i % 2 ? 200 : 404) << i;
    EXPECT_EQ(lookUp(eve, "DANA22"), 429) << "the user past its limit";
    const auto fay = signIn("fay@example.test");
    // Together with the 30 before, these reach 60 for the address. The last one passes only if the
    // lookup just refused with 429 was not counted.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(lookUp(fay, "DANA22"), 200) << i;
    // This user has made no lookup yet, so the refusal can only come from the address's limit.
    EXPECT_EQ(lookUp(signIn("gus@example.test"), "DANA22"), 429) << "another user of an address past its limit";
}

TEST_P(DocumentStore, TheDatabaseFileIsTheServersAlone)
{
    if (GetParam() != Backend::sqlite)
        GTEST_SKIP() << "PostgreSQL keeps its own files";
    const QFileInfo file(m_server->dataFolder() + "/pemmo.db");
    ASSERT_TRUE(file.exists());
    // Only the read and write bits of group and others are tested; the owner's bits are left out
    // of the mask.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

// Runs each test once per backend. Tests that concern only the SQLite file skip themselves on the
// other one.
INSTANTIATE_TEST_SUITE_P(Backends, DocumentStore, testing::Values(Backend::sqlite, Backend::postgres), backendName);

}
}
