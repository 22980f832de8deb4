#pragma once

#include "server/http_message.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>

namespace pemmo::server {

// What one connection may ask of the server.
struct ConnectionLimits {
    std::size_t maxHeaderBytes = 16 * 1024;
    // Fields of one head: browsers and proxies send a few dozen, and each costs far more to
    // store than its bytes, so a head of thousands of tiny ones is refused (431) unparsed.
    std::size_t maxHeaderFields = 100;
    // For reading a request's head (and for a connection kept idle between requests),
    // and for writing one reply: a slow or silent peer is dropped, never waited on.
    std::chrono::seconds readTimeout { 30 };
    std::chrono::seconds writeTimeout { 30 };
    // A body is timed by its progress, not as a whole: it keeps to at least this rate on
    // the whole and falls behind it by at most `bodyPause` (the longest it may send
    // nothing), so a backup over a slow line comes in and one dripped a byte at a time
    // is cut.
    std::size_t minBodyBytesPerSecond = 8 * 1024;
    std::chrono::seconds bodyPause { 20 };
    // Connections one client (see trusted_proxies.h) may hold at once, push streams
    // included, so no one client can take every descriptor: more from it are refused.
    std::size_t maxPerClient = 256;
    // Connections of all the /64s of one IPv6 /56, and of one /48, together: a host with
    // a routed prefix gets no more by spreading over its /64s.
    std::size_t maxPer56 = 1024;
    std::size_t maxPer48 = 2048;
    // Connections of everyone together: past it new ones are closed as they come, so the
    // process keeps descriptors and memory for what it holds.
    std::size_t maxOpen = 100'000;
    // The last eighth of those connections go only to clients that hold fewer than a few,
    // so clients not seen yet still come in while others hold all the rest.
    std::size_t newcomerHolds = 4;

    [[nodiscard]] std::size_t keptForNewcomers() const { return maxOpen / 8; }
    // Bytes of request bodies in flight (promised by their heads, read, and held until
    // answered) of everyone: past it a request is refused from its head (503), so bodies
    // cannot take the memory. Replies larger than a small body count the same until
    // written, and are refused alike, so a client that reads slowly keeps few of them.
    std::size_t maxBodyBytesInFlight = 256 * 1024 * 1024;
    // The same of one signed-in user, from all of its addresses together (429 past it),
    // however many others share an address with it.
    std::size_t maxBodyBytesPerUser = 24 * 1024 * 1024;
    // Of everyone's room, what only signed-in users' small bodies and replies may take, so
    // no number of addresses, accounts or callers not signed in keeps their small writes out.
    std::size_t bodyBytesKeptForSmall = 32 * 1024 * 1024;
    std::size_t smallBodyBytes = 64 * 1024;
    // Callers not signed in (sign-in, refreshes, reports with the reports token) have a
    // room of their own, which large bodies leave them; one address (an IPv6 /64) holds
    // this much of it, its /56 four times and its /48 eight times as much (429 past it).
    std::size_t anonymousBodyBytesPerClient = 256 * 1024;
    // Half of what large bodies may take goes only to bodies that keep to this rate, one
    // backup's worth of each user's, so senders trickling large bodies hold the other half
    // at most.
    std::size_t steadyBodyBytesPerSecond = 64 * 1024;
    std::size_t steadyBodyBytesPerUser = 8 * 1024 * 1024;
    // The pause a body may take before it shows its pace: a steady one, and one of a
    // caller not signed in, whose small form comes with its head.
    std::chrono::seconds shortBodyPause { 5 };

    [[nodiscard]] std::size_t anonymousBodyBytes() const { return maxBodyBytesInFlight / 16; }
    // What large bodies leave to others: the small bodies' room and the anonymous one.
    [[nodiscard]] std::size_t keptFromLarge() const { return bodyBytesKeptForSmall + anonymousBodyBytes(); }
    [[nodiscard]] std::size_t keptForSteady() const
    {
        return (maxBodyBytesInFlight - std::min(maxBodyBytesInFlight, keptFromLarge())) / 2;
    }
};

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
    // signed-in users' queue; without it they share the writers.
    WorkPool* anonymousWriters = nullptr;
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
