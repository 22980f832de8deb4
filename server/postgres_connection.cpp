#include "server/sql_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

namespace pemmo::server {

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& conninfo)
        : m_conn(PQconnectdb(conninfo.c_str()))
    {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            // The connection text may hold a password, so only the server's answer is told.
            const std::string message = m_conn ? PQerrorMessage(m_conn) : "out of memory";
            PQfinish(m_conn);
            m_conn = nullptr;
            throw SqlError("cannot reach PostgreSQL: " + message);
        }
        setUp();
    }
    ~PostgresConnection() override { PQfinish(m_conn); }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        const PgResult result = run(sql, params);
        std::vector<SqlRow> rows;
        const int count = PQntuples(result.get());
        rows.reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r)
            rows.push_back(rowOf(result.get(), r));
        return rows;
    }

    void each(const std::string& sql, const std::vector<SqlValue>& params,
        const std::function<bool(SqlRow&& row)>& onRow) override
    {
        // A cancelled statement fails its transaction: the savepoint keeps it going.
        const bool inTransaction = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        if (inTransaction)
            exec("SAVEPOINT pemmo_rows", {});
        const Parameters bound(params);
        if (!PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(params.size()), nullptr, bound.values.data(), nullptr,
                nullptr, 0)
            || !PQsetSingleRowMode(m_conn))
            fail(nullptr);
        // Every result is read, even after a stop or a throw, so the connection is ready
        // for the next statement.
        bool wanted = true;
        std::exception_ptr thrown;
        PgResult failed;
        while (PgResult result { PQgetResult(m_conn) }) {
            const auto status = PQresultStatus(result.get());
            if (status == PGRES_SINGLE_TUPLE) {
                if (!wanted)
                    continue;
                try {
                    wanted = onRow(rowOf(result.get(), 0));
                } catch (...) {
                    thrown = std::current_exception();
                    wanted = false;
                }
                // The server is asked to stop sending the rows not wanted; a cancel that
                // comes after the statement ended is ignored there.
                if (!wanted)
                    cancel();
            } else if (status != PGRES_TUPLES_OK && !failed) {
                failed = std::move(result);
            }
        }
        if (thrown)
            std::rethrow_exception(thrown);
        const char* state = failed ? PQresultErrorField(failed.get(), PG_DIAG_SQLSTATE) : nullptr;
        // 57014: the statement was cancelled, as asked above.
        if (failed && !(!wanted && state && std::string_view(state) == "57014"))
            fail(failed.get());
        if (failed && inTransaction)
            exec("ROLLBACK TO SAVEPOINT pemmo_rows", {});
    }

    std::int64_t exec(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        const PgResult result = run(sql, params);
        const char* changed = PQcmdTuples(result.get());
        return changed && *changed ? std::stoll(changed) : 0;
    }

    void beginWrite() override { exec("BEGIN", {}); }
    void beginRead() override { exec("BEGIN", {}); }
    void commit() override { exec("COMMIT", {}); }
    void rollback() override
    {
        if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PgResult(PQexec(m_conn, "ROLLBACK"));
    }
    bool isBroken() const override { return m_cutOff || PQstatus(m_conn) != CONNECTION_OK; }

    bool reconnect() override
    {
        m_cutOff = false;
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK)
            return false;
        try {
            setUp();
            return true;
        } catch (const SqlError&) {
            return false;
        }
    }

    void lockKeys(std::vector<std::string> keys) override
    {
        // One order for everyone, so two writers never wait on each other in a circle.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const auto& key : keys)
            query("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", { key });
    }
    bool hasTable(const std::string& name) override
    {
        const std::vector<SqlRow> rows = query("SELECT to_regclass($1) IS NOT NULL", { name });
        return !rows.empty() && !rows.front().empty() && rows.front().front() == "t";
    }

private:
    // Every session's limits: no statement runs, and no lock is waited for, without end.
    void setUp()
    {
        exec("SET client_min_messages TO warning", {});
        exec("SET statement_timeout = " + std::to_string(statementLimitMs), {});
        exec("SET lock_timeout = " + std::to_string(lockWaitLimitMs), {});
        exec("SET idle_in_transaction_session_timeout = " + std::to_string(3 * statementLimitMs), {});
    }

    // The parameters as texts for libpq, null where SQL NULL.
    struct Parameters {
        explicit Parameters(const std::vector<SqlValue>& params)
            : texts(params.size())
            , values(params.size(), nullptr)
        {
            for (std::size_t i = 0; i < params.size(); ++i) {
                if (const auto* number = std::get_if<std::int64_t>(&params[i]))
                    texts[i] = std::to_string(*number);
                else if (const auto* text = std::get_if<std::string>(&params[i]))
                    values[i] = text->c_str();
                else
                    continue;
                if (!values[i])
                    values[i] = texts[i].c_str();
            }
        }
        std::vector<std::string> texts;
        std::vector<const char*> values;
    };

    PgResult run(const std::string& sql, const std::vector<SqlValue>& params)
    {
        const Parameters bound(params);
        PgResult result(PQexecParams(m_conn, sql.c_str(), static_cast<int>(params.size()), nullptr, bound.values.data(),
            nullptr, nullptr, 0));
        const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return result;
        fail(result.get());
    }

    // Throws the error of a failed statement (`result` null when libpq has none to give).
    [[noreturn]] void fail(const PGresult* result)
    {
        const std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        // The server ended the session (a restart or shutdown, 57P01 to 57P03), the link
        // failed (08xxx), or libpq failed on its own side (no code: every error of the
        // server carries one): libpq may not know yet that the connection is gone.
        if (code.empty() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0)
            m_cutOff = true;
        // Gone, shut down, cancelled by the time limit, or a lock not had in time (55P03):
        // the request may come again. Serialisation failures and deadlocks (40xxx) too.
        if (isBroken() || code.rfind("08", 0) == 0 || code.rfind("57", 0) == 0 || code == "55P03"
            || code.rfind("40", 0) == 0)
            throw SqlUnavailable(message);
        // Insufficient resources (53xxx): a full disk, memory, or no more connections.
        if (code.rfind("53", 0) == 0)
            throw SqlNoRoom(message);
        throw SqlError(message);
    }

    // Asks the server to stop the statement under way.
    void cancel()
    {
        const std::unique_ptr<PGcancel, void (*)(PGcancel*)> handle(PQgetCancel(m_conn), &PQfreeCancel);
        char error[256];
        if (handle)
            (void)PQcancel(handle.get(), error, sizeof error);
    }

    static SqlRow rowOf(const PGresult* result, int r)
    {
        SqlRow row;
        const int columns = PQnfields(result);
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                row.emplace_back();
            else
                row.emplace_back(std::string(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
        return row;
    }

    PGconn* m_conn = nullptr;
    bool m_cutOff = false;
};

}

std::unique_ptr<SqlConnection> openPostgres(const std::string& conninfo)
{
    return std::make_unique<PostgresConnection>(conninfo);
}

}
