/*
 * Checks what the server program reports and leaves on disk when it starts, fails to start or
 * starts again on the same data. Most cases run it through PemmoServer and search its standard
 * error for exact sentences; those that must end at once use a bare QProcess, which gives the exit
 * code and both output streams. Where servers share a data folder, each start depends on what the
 * one before left there, so the order of the blocks matters. The last test starts no server and
 * opens server::Database directly, once per backend.
 */
#include "server/database.h"
#include "tests/build_paths.h"
#include "tests/server/store_client.h"
#include "tests/support/pemmo_server.h"

#include <QFileInfo>
#include <QProcess>
#include <httplib.h>

namespace pemmo::test {
namespace {

// Only the start of a line, so it matches whichever way of signing in the server goes on to name.
// nobodyLine does not contain it, which is why the first test waits for that text instead.
constexpr const char* signInLine = "pemmo-server: sign-in";
constexpr const char* nobodyLine = "pemmo-server: nobody can sign in yet.";
constexpr const char* newStore = "a new, empty store";

// A server nobody can sign in to says so at start, and its sign-in page tells whoever
// runs it what to add.
TEST(ServerStart, SaysWhoCanSignInAndWhatToAdd)
{
    {
        // The empty third argument starts the server without a sign-in option; leaving it out, as
        // further down, gives the development sign-in.
        PemmoServer server({}, {}, {});
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(nobodyLine);
        EXPECT_NE(log.find(std::string(nobodyLine) + " Sign-in is not set up on this server. Whoever runs it can name an "
                                                     "OpenID Connect provider (--openid-issuer, --openid-client-id and "
                                                     "the client secret) or, for a try on that computer alone, start it "
                                                     "with --dev-sign-in.\n"),
            std::string::npos)
            << log;
        httplib::Client http(server.baseText());
        // An S256 challenge is a 32-byte hash in unpadded base64url: 256 bits at 6 per character
        // take 43 characters. The request is therefore well formed, and the 403 comes from the
        // missing sign-in setup.
        const auto page = http.Get("/o/oauth2/v2/auth?client_id=c&redirect_uri=http://127.0.0.1:9/&response_type=code"
                                   "&code_challenge_method=S256&code_challenge="
            + std::string(43, 'c'));
        // A request that got no reply yields an empty result, so the test has to end here before
        // `page` is dereferenced.
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 403);
        for (const char* named : { "--openid-issuer", "--openid-client-id", "--dev-sign-in" })
            EXPECT_NE(page->body.find(named), std::string::npos) << named << " in " << page->body;
    }
    {
        PemmoServer server;
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(signInLine);
        EXPECT_NE(log.find("pemmo-server: sign-in on the development page, where anyone may be anyone; it answers on "
                           "this computer only\n"),
            std::string::npos)
            << log;
    }
}

// A mistyped --data makes no tree of folders; a folder of its own is made, and a store
// without accounts says so, and that it is new only when it was just made.
TEST(ServerStart, MakesOnlyItsOwnDataFolderAndSaysWhenTheStoreIsNew)
{
    // Declared before the servers and so destroyed after them: the folder is deleted only once no
    // PemmoServer object is left.
    const QTemporaryDir root;
    {
        PemmoServer server({}, root.filePath("missing/data"));
        EXPECT_FALSE(server.isRunning());
        const std::string log = server.errors();
        EXPECT_NE(log.find("cannot make the data folder " + root.filePath("missing/data").toStdString() + ": the folder "
                      + root.filePath("missing").toStdString() + " does not exist"),
            std::string::npos)
            << log;
        // Looks at the parent, which covers both levels: if "missing" is absent, "missing/data" is
        // too.
        EXPECT_FALSE(QFileInfo::exists(root.filePath("missing")));
    }
    const QString data = root.filePath("data");
    // Stops before the end of the line because two endings are told apart: ": a new, empty store"
    // on the first start, a bare newline on the second. Searching for this prefix alone would
    // match both.
    const std::string noAccounts = "pemmo-server: the store in " + data.toStdString() + "/pemmo.db has no accounts yet";
    {
        PemmoServer server({}, data);
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(signInLine);
        EXPECT_NE(log.find(noAccounts + ": " + newStore + "\n"), std::string::npos) << log;
        // Mode 0700 passes, while 0750 fails because its group may read. Write and execute bits
        // are not looked at.
        EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
    {
        // Started again before anyone signed in: still without accounts, no longer new.
        PemmoServer server({}, data);
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(signInLine);
        EXPECT_NE(log.find(noAccounts + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find(newStore), std::string::npos) << log;
        // Has to come after the checks above, which need a store without accounts; the next start
        // then finds one that has been used.
        ASSERT_TRUE(signInOnServer(server.baseText(), "ann@example.test"));
    }
    PemmoServer again({}, data);
    ASSERT_TRUE(again.isRunning()) << again.errors();
    const std::string log = again.errorsUntil(signInLine);
    EXPECT_NE(log.find(signInLine), std::string::npos) << log;
    EXPECT_EQ(log.find(newStore), std::string::npos) << log;
}

// Started where it cannot listen or keep its data, the server says so in one line of its
// own words, before it has made anything.
TEST(ServerStart, SaysPlainlyWhereItCannotListenOrKeepItsDataAndMakesNothing)
{
    const QTemporaryDir root;
    // Lives until the test ends, so its port stays taken while the cases run.
    PemmoServer running;
    ASSERT_TRUE(running.isRunning()) << running.errors();
    const QString inUse = "127.0.0.1:" + QString::number(running.port());
    const QString data = root.filePath("data");
    const QString file = root.filePath("a-file");
    // The temporary QFile creates the file and closes it at the end of the statement, leaving an
    // empty file where a folder is expected.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    // Each case has one thing wrong. The first three name a data folder that could be made, so
    // only the address can fail; the last asks for port 0, which lets the system pick a free one,
    // so only the folder can.
    const struct {
        const char* what;
        QStringList arguments;
        std::string said;
    } cases[] = {
        { "a port in use", { "--listen", inUse, "--data", data },
            "pemmo-server: cannot listen on " + inUse.toStdString() + ": address already in use\n" },
        // Tried for binding only: nothing is sent there.
        { "an address of another computer", { "--listen", "192.0.2.1:8787", "--data", data },
            "pemmo-server: cannot listen on 192.0.2.1:8787: the address is not one of this computer's\n" },
        { "a host name", { "--listen", "pets.example:8787", "--data", data },
            "pemmo-server: cannot listen on pets.example:8787: HOST must be an IP address of this computer, such as "
            "127.0.0.1 or ::1\n" },
        { "a file for its data folder", { "--listen", "127.0.0.1:0", "--data", file },
            "pemmo-server: cannot use " + file.toStdString() + " as the data folder: it is a file, not a folder\n" },
    };
    for (const auto& c : cases) {
        QProcess server;
        server.start(PEMMO_SERVER_PROGRAM, c.arguments);
        // False after 30 seconds or if the program never started; the exit code below means
        // something only once the process has finished.
        ASSERT_TRUE(server.waitForFinished(30'000)) << c.what;
        EXPECT_EQ(server.exitCode(), 1) << c.what;
        // Compares the whole output, so an extra line of any kind fails the case.
        EXPECT_EQ(server.readAllStandardError().toStdString(), c.said) << c.what;
        EXPECT_TRUE(server.readAllStandardOutput().isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(data)) << c.what << ": nothing is made";
    }
}

// The tables are made once, by the first server on a database; every later one finds them.
class StoreTables : public testing::TestWithParam<Backend> { };

TEST_P(StoreTables, AreMadeByTheFirstOpeningOnly)
{
    const bool onSqlite = GetParam() == Backend::sqlite;
    if (!onSqlite && !PostgresCluster::shared())
        GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
    const QTemporaryDir dir;
    // Taken once, outside `open`, so that both openings reach the same database.
    const std::string postgres = onSqlite ? std::string() : PostgresCluster::shared()->newDatabase();
    const auto open = [&](server::SqlUse use) {
        return onSqlite ? server::openSqlite(dir.filePath("t.db").toStdString(), use) : server::openPostgres(postgres);
    };
    // Each Database is a temporary that is gone by the end of its statement, so the second opening
    // can learn of the tables only from the database itself.
    EXPECT_TRUE(server::Database(open, 0, 1).madeTables());
    EXPECT_FALSE(server::Database(open, 0, 1).madeTables());
}

// backendName supplies the last part of each test's name, as in
// Backends/StoreTables.AreMadeByTheFirstOpeningOnly/Sqlite.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTables, testing::Values(Backend::sqlite, Backend::postgres), backendName);

}
}
