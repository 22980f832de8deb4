#pragma once

#include "server/connection_limits.h"
#include "server/http_message.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>

namespace pemmo::server {

class TlsCertificates;
class TrustedProxies;
class WorkPool;

// Where requests' work runs: reads and writes apart, so a read never waits for a thread
// held by writes queued behind a lock, calls to other services apart from both, and the
// writes of callers not signed in apart from signed-in users'.
// Without a pool, work runs on the network thread.
struct RequestWorkers {
    WorkPool* readers = nullptr;
    WorkPool* writers = nullptr;
    WorkPool* outside = nullptr;
    // Writes of callers not signed in, on threads of their own, so they never fill the
    // signed-in users' queue: those their route vouches for (see Lane) apart from the
    // rest. Without them they share the writers.
    WorkPool* vouchedWriters = nullptr;
    WorkPool* doubtfulWriters = nullptr;
};

// Accepts connections and answers each request through the router: the head is read
// and judged on the threads that run the io_context, the database work runs on the
// workers. Event-driven: a connection costs no thread of its own. Each request is
// charged to its client, which a trusted proxy names. With certificates it speaks HTTPS
// only (see tls_certificates.h).
class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, const Router& router,
        RequestWorkers workers, const TrustedProxies& proxies, ConnectionLimits limits = {},
        const TlsCertificates* tls = nullptr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    [[nodiscard]] boost::asio::ip::tcp::endpoint localEndpoint() const;
    void start();

private:
    class Listener;
    std::shared_ptr<Listener> m_listener;
};

}
