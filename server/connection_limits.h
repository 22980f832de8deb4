#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace pemmo::server {

// What one connection, one client and everyone together may ask of the server.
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
    // Requests with a body under way at once (from its head until it is answered) of one
    // signed-in user from all its addresses, and of one address of callers not signed in
    // (its IPv6 /56 four times and its /48 eight times as many): 429 past them. A head
    // whose body never comes holds one of them, and nothing else, until it is cut.
    std::size_t maxBodiesPerUser = 32;
    std::size_t maxAnonymousBodiesPerClient = 32;
    // Bytes of request bodies in flight (those come so far, held until answered) of
    // everyone: past it a body is refused (503) as its bytes come, so bodies cannot take
    // the memory. Replies larger than a small body count the same until written, and are
    // refused alike, so a client that reads slowly keeps few of them.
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
    // The pause a body may take before its first byte, whoever sends it (a head whose body
    // never comes is cut this soon), and before it shows its pace: a steady one, and one of
    // a caller not signed in, whose small form comes with its head.
    std::chrono::seconds shortBodyPause { 5 };

    [[nodiscard]] std::chrono::seconds firstBodyBytePause() const { return std::min(shortBodyPause, bodyPause); }
    [[nodiscard]] std::size_t anonymousBodyBytes() const { return maxBodyBytesInFlight / 16; }
    // What large bodies leave to others: the small bodies' room and the anonymous one.
    [[nodiscard]] std::size_t keptFromLarge() const { return bodyBytesKeptForSmall + anonymousBodyBytes(); }
    [[nodiscard]] std::size_t keptForSteady() const
    {
        return (maxBodyBytesInFlight - std::min(maxBodyBytesInFlight, keptFromLarge())) / 2;
    }
};

}
