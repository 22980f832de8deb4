#pragma once

#include "tests/support/pemmo_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>

namespace pemmo::test {

enum class Backend { sqlite, postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::sqlite ? "Sqlite" : "Postgres";
}

// A reply of the store: status and the body read as JSON (null when it is not).
struct StoreReply {
    int status = 0;
    nlohmann::json body;
};

// Speaks to a running pemmo-server's document store as one signed-in user.
class StoreClient {
public:
    StoreClient(const std::string& base, std::string token, std::chrono::seconds replyWait = std::chrono::seconds(10))
        : m_client(base)
        , m_token(std::move(token))
    {
        m_client.set_connection_timeout(5);
        m_client.set_read_timeout(replyWait);
    }

    static std::string root() { return "/v1/" + PemmoServer::documentsRoot(); }
    static std::string name(const std::string& path) { return PemmoServer::documentsRoot() + "/" + path; }

    StoreReply send(const std::string& method, const std::string& path, const std::string& body = {})
    {
        httplib::Headers headers;
        if (!m_token.empty())
            headers.emplace("Authorization", "Bearer " + m_token);
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = headers;
        request.body = body;
        if (!body.empty())
            request.set_header("Content-Type", "application/json");
        const auto result = m_client.send(request);
        if (!result)
            return {};
        return { result->status, nlohmann::json::parse(result->body, nullptr, false) };
    }

    // `path` below the documents root, query included.
    StoreReply get(const std::string& path) { return send("GET", root() + "/" + path); }
    StoreReply post(const std::string& path, const nlohmann::json& body) { return send("POST", root() + "/" + path, body.dump()); }
    StoreReply patch(const std::string& path, const nlohmann::json& body) { return send("PATCH", root() + "/" + path, body.dump()); }
    StoreReply remove(const std::string& path) { return send("DELETE", root() + "/" + path); }
    StoreReply commit(const nlohmann::json& writes) { return send("POST", root() + ":commit", nlohmann::json { { "writes", writes } }.dump()); }

private:
    httplib::Client m_client;
    std::string m_token;
};

inline nlohmann::json text(const std::string& value)
{
    return { { "stringValue", value } };
}

inline nlohmann::json fieldsBody(const nlohmann::json& fields)
{
    return { { "fields", fields } };
}

// Holds a lock that the server's writers need, from outside the server, until it goes:
// SQLite's write lock, or on PostgreSQL the table lock `postgresLock` takes (by default
// one on the documents that lets SELECT by).
class OutsideWriteLock {
public:
    explicit OutsideWriteLock(const PemmoServer& server,
        const std::string& postgresLock = "LOCK TABLE documents IN SHARE ROW EXCLUSIVE MODE")
    {
        if (server.database().empty()) {
            const std::string file = server.dataFolder().toStdString() + "/pemmo.db";
            m_isHeld = sqlite3_open(file.c_str(), &m_sqlite) == SQLITE_OK
                && sqlite3_exec(m_sqlite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            return;
        }
        m_pg = PQconnectdb(server.database().c_str());
        PGresult* result = PQexec(m_pg, ("BEGIN; " + postgresLock).c_str());
        m_isHeld = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    ~OutsideWriteLock() { release(); }

    bool isHeld() const { return m_isHeld; }
    void release()
    {
        if (m_sqlite)
            sqlite3_close(m_sqlite);
        if (m_pg)
            PQfinish(m_pg);
        m_sqlite = nullptr;
        m_pg = nullptr;
    }

private:
    sqlite3* m_sqlite = nullptr;
    PGconn* m_pg = nullptr;
    bool m_isHeld = false;
};

// A server on the backend a test is run for, started with `arguments`; nothing when
// PostgreSQL cannot start.
inline std::unique_ptr<PemmoServer> startServer(Backend backend, const QStringList& arguments = { "--dev-sign-in" })
{
    if (backend == Backend::sqlite)
        return std::make_unique<PemmoServer>(std::string(), QString(), arguments);
    PostgresCluster* cluster = PostgresCluster::shared();
    if (!cluster)
        return nullptr;
    return std::make_unique<PemmoServer>(cluster->newDatabase(), QString(), arguments);
}

// A test of a server on a new database of the shared PostgreSQL cluster, with Ann signed
// in; it skips, saying why, where no cluster can start.
class ServerOnPostgres : public testing::Test {
protected:
    void SetUp() override
    {
        m_cluster = PostgresCluster::shared();
        if (!m_cluster)
            GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
        m_server = std::make_unique<PemmoServer>(m_cluster->newDatabase());
        ASSERT_TRUE(m_server->isRunning()) << m_server->errors();
        const auto ann = signInOnServer(m_server->baseText(), "ann@example.test");
        ASSERT_TRUE(ann);
        m_ann = *ann;
    }

    PostgresCluster* m_cluster = nullptr;
    std::unique_ptr<PemmoServer> m_server;
    ServerAccount m_ann;
};

// A test run once on SQLite and once on PostgreSQL, each with a fresh server;
// the PostgreSQL run skips, saying why, where no cluster can start.
class ServerTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A server that refuses a body closes the connection while the client still
        // writes; that must fail the request, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        m_server = startServer(GetParam(), serverArguments());
        if (!m_server)
            GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
        ASSERT_TRUE(m_server->isRunning()) << m_server->errors();
    }

    // What the server is started with: the development sign-in, and limits a test shortens.
    virtual QStringList serverArguments() const { return { "--dev-sign-in" }; }

    ServerAccount signIn(const std::string& email)
    {
        auto account = signInOnServer(m_server->baseText(), email);
        EXPECT_TRUE(account.has_value()) << "sign-in of " << email << " failed";
        return account.value_or(ServerAccount {});
    }
    StoreClient client(const ServerAccount& account) { return StoreClient(m_server->baseText(), account.idToken); }

    std::unique_ptr<PemmoServer> m_server;
};

}
