/*
 * Passes inbox announcements between server processes through PostgreSQL notifications. Publishing
 * sends this process's random id and the user id through the database; the listener receives on
 * its own connection, drops what carries its own id and hands the rest to the hub. It lives on
 * event loop handlers: each read arms the next wait, and a lost connection starts a timer that
 * tries again until it succeeds or the listener is stopped.
 */
#include "server/postgres_relay.h"

#include "server/database.h"
#include "server/token_signer.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <libpq-fe.h>

#include <cstdio>
#include <unistd.h>

namespace pemmo::server {

namespace asio = boost::asio;

// Has to be owned by a shared_ptr: pending handlers hold one too, so the listener can outlive the
// relay that made it.
class PostgresRelay::Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(asio::io_context& io, std::string conninfo, PushHub& hub, std::string processId)
        : m_io(io)
        , m_conninfo(std::move(conninfo))
        , m_hub(hub)
        , m_processId(std::move(processId))
        , m_retry(io)
    {
    }

    ~Listener() { disconnect(); }

    // False, with the reason, when the connection or the LISTEN fails.
    bool connect(std::string& whyNot)
    {
        disconnect();
        m_conn = PQconnectdb(m_conninfo.c_str());
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied out before disconnect frees it.
            whyNot = m_conn ? PQerrorMessage(m_conn) : "out of memory";
            disconnect();
            return false;
        }
        // LISTEN folds an unquoted name to lower case while pg_notify takes it as it is, so the
        // channel must stay a plain lower-case identifier.
        PGresult* result = PQexec(m_conn, (std::string("LISTEN ") + channel).c_str());
        const bool listening = result && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!listening || PQsetnonblocking(m_conn, 1) != 0) {
            whyNot = PQerrorMessage(m_conn);
            disconnect();
            return false;
        }
        // The descriptor is a copy, so closing it never closes libpq's own socket.
        m_socket = std::make_unique<asio::posix::stream_descriptor>(m_io, ::dup(PQsocket(m_conn)));
        watch();
        return true;
    }

    void stop()
    {
        // Set before the cancel, as a timer handler already queued still runs without an error and
        // must find the flag.
        m_stopped = true;
        m_retry.cancel();
        disconnect();
    }

private:
    void disconnect()
    {
        if (m_socket) {
            boost::system::error_code ignored;
            m_socket->close(ignored);
            m_socket.reset();
        }
        if (m_conn) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
    }

    void watch()
    {
        m_socket->async_wait(asio::posix::stream_descriptor::wait_read,
            [self = shared_from_this()](const boost::system::error_code& ec) {
                if (ec || self->m_stopped)
                    return;
                self->readNotifications();
            });
    }

    void readNotifications()
    {
        if (PQconsumeInput(m_conn) == 0) {
            std::fprintf(stderr, "pemmo-server: the push relay lost PostgreSQL: %s", PQerrorMessage(m_conn));
            disconnect();
            retryLater();
            return;
        }
        // Empties libpq's queue: the socket does not turn readable again for what libpq has
        // already read.
        while (PGnotify* note = PQnotifies(m_conn)) {
            const std::string payload = note->extra ? note->extra : "";
            PQfreemem(note);
            const auto blank = payload.find(' ');
            // "abc u1" reaches user u1 unless this process is "abc"; a payload without a blank is
            // dropped.
            if (blank != std::string::npos && payload.compare(0, blank, m_processId) != 0)
                m_hub.deliver(payload.substr(blank + 1));
        }
        watch();
    }

    void retryLater()
    {
        m_retry.expires_after(std::chrono::seconds(1));
        m_retry.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (ec || self->m_stopped)
                return;
            // LISTEN is in force before the streams are told to look, so later news arrives as a
            // notification.
            std::string whyNot;
            if (self->connect(whyNot))
                self->m_hub.deliverToAll();
            else
                self->retryLater();
        });
    }

    asio::io_context& m_io;
    std::string m_conninfo;
    PushHub& m_hub;
    std::string m_processId;
    asio::steady_timer m_retry;
    PGconn* m_conn = nullptr;
    std::unique_ptr<asio::posix::stream_descriptor> m_socket;
    bool m_stopped = false;
};

PostgresRelay::PostgresRelay(asio::io_context& io, std::string conninfo, Database& database, PushHub& hub)
    : m_database(database)
    , m_processId(randomToken(12))
{
    // Made here and not in the initializer list, where m_listener, declared first, would be built
    // before m_processId has its value.
    m_listener = std::make_shared<Listener>(io, std::move(conninfo), hub, m_processId);
}

PostgresRelay::~PostgresRelay()
{
    // Dropping the pointer would not end a listener whose handlers still hold it.
    m_listener->stop();
}

void PostgresRelay::start()
{
    std::string whyNot;
    if (!m_listener->connect(whyNot))
        throw std::runtime_error("the push relay cannot listen on PostgreSQL: " + whyNot);
}

void PostgresRelay::publish(const std::string& uid)
{
    m_database.write([&](SqlConnection& sql) {
        sql.query("SELECT pg_notify($1, $2)", { std::string(channel), m_processId + " " + uid });
    });
}

}
