#pragma once

#include "server/push_hub.h"

#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

namespace pemmo::server {

class Database;

// Fans announcements out across the server processes of one PostgreSQL database:
// each process LISTENs on one channel over a connection of its own, watched by the
// event loop, and publishes with NOTIFY through the pool. A process skips its own
// notifications (it has delivered them already). After a lost connection it connects
// again and tells every stream of its own to look, as it cannot know what it missed.
class PostgresRelay : public PushRelay, public std::enable_shared_from_this<PostgresRelay> {
public:
    static constexpr const char* channel = "pemmo_push";

    PostgresRelay(boost::asio::io_context& io, std::string conninfo, Database& database, PushHub& hub);
    ~PostgresRelay() override;

    // Connects and listens; throws when the first connection cannot be made.
    void start();
    void publish(const std::string& uid) override;

private:
    class Listener;
    std::shared_ptr<Listener> m_listener;
    Database& m_database;
    std::string m_processId;
};

}
