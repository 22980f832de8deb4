#pragma once

#include "server/http_message.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <memory>

namespace pemmo::server {

// What one connection may ask of the server.
struct ConnectionLimits {
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    std::size_t maxHeaderBytes = 16 * 1024;
    // For reading one whole request (and for a connection kept idle between requests),
    // and for writing one reply: a slow or silent peer is dropped, never waited on.
    std::chrono::seconds readTimeout { 30 };
    std::chrono::seconds writeTimeout { 30 };
};

// Accepts connections and answers each request through the router, on the threads
// that run the io_context. Event-driven: a connection costs no thread of its own.
class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, const Router& router,
        ConnectionLimits limits = {});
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
