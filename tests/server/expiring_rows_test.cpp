#include "server/database.h"
#include "server/hunt.h"
#include "server/league.h"
#include "server/refresh_tokens.h"
#include "tests/server/store_client.h"

#include <QTemporaryDir>

namespace pemmo::test {
namespace {

using namespace pemmo::server;

// Every statement that drops rows past their time finds them through an index: it runs
// inside requests' transactions, under SQLite's one writer, and must not read a whole
// table of a million rows to find the few it drops.
class ExpiringRows : public testing::TestWithParam<Backend> { };

TEST_P(ExpiringRows, AreFoundThroughAnIndex)
{
    const bool onSqlite = GetParam() == Backend::sqlite;
    if (!onSqlite && !PostgresCluster::shared())
        GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
    const struct {
        const char* statement;
        std::vector<SqlValue> parameters;
    } cases[] = {
        { refresh::expireStatement, { std::int64_t { 0 } } },
        { refresh::dropRetiredStatement, { std::string("family"), std::int64_t { 0 } } },
        { refresh::expireTurnsStatement, { std::int64_t { 0 } } },
        { tables::expireGrantsStatement, { std::int64_t { 0 } } },
        { hunt::expireStatement, { std::int64_t { 0 } } },
        { league::expireStatement, { std::int64_t { 0 } } },
    };
    QTemporaryDir dir;
    const std::string postgres = onSqlite ? std::string() : PostgresCluster::shared()->newDatabase();
    Database database(
        [&](SqlUse use) { return onSqlite ? openSqlite(dir.filePath("t.db").toStdString(), use) : openPostgres(postgres); },
        0, 1);
    for (const auto& c : cases) {
        const std::string plan = database.write([&](SqlConnection& sql) {
            // PostgreSQL scans a small table whole by choice: it is told to scan only where it must.
            if (!onSqlite)
                sql.exec("SET LOCAL enable_seqscan = off");
            std::string text;
            for (const auto& row : sql.query((onSqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + std::string(c.statement), c.parameters))
                text += row.back().value_or("") + "\n";
            return text;
        });
        const bool readsTheWholeTable = onSqlite ? plan.rfind("SCAN ", 0) == 0 || plan.find("\nSCAN ") != std::string::npos
                                                 : plan.find("Seq Scan") != std::string::npos;
        EXPECT_FALSE(readsTheWholeTable) << c.statement << "\n" << plan;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ExpiringRows, testing::Values(Backend::sqlite, Backend::postgres), backendName);

}
}
