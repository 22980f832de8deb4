#pragma once

#include "toolkit/result.h"

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace pemmo {

// How long each phase of an HTTP exchange may take, in milliseconds (0: no limit).
struct HttpLimits {
    // From the start until the request starts going out (connecting included).
    int connectMs = 0;
    // From the start until the reply's status line and headers are in.
    int headMs = 0;
    // From the head until the whole body is in.
    int bodyMs = 0;
    // A longer body fails the exchange, so a faulty server cannot fill the memory.
    std::int64_t maxBodyBytes = 4 * 1024 * 1024;

    bool operator==(const HttpLimits&) const = default;
};

// Whether a redirect is followed (only to an address no less safe), followed only on the
// same scheme, host and port, or given as the reply.
enum class Redirects : std::uint8_t { follow, sameHost, answer };

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    HttpLimits limits;
    Redirects redirects = Redirects::follow;
};

// A reply that arrived whole, whatever its status.
struct HttpReply {
    int status = 0;
    // The "Content-Type" header as sent; empty when there was none.
    QByteArray contentType;
    QByteArray body;

    bool operator==(const HttpReply&) const = default;
};

using HttpDone = std::function<void(Result<HttpReply> reply)>;

// Sends one request on its own connection, closed as soon as the exchange ends.
// `done` runs exactly once, later on the event loop, with the reply or a failure
// ("unreachable" when nobody listens at the address, its host is unknown or no
// connection was made in time; "timeout" when the reply is late; "untrusted" when
// the server's certificate comes from an authority this computer does not trust,
// "certificate" when it is refused for another cause (expired, made for another name);
// "network", "tooLarge", "badUrl"), unless `context` (may be null) is
// destroyed first; then the exchange is dropped and `done` never runs. The exchange is
// made by the module below, loaded at the first request; without it every request fails
// with "network", later, and the log says why.
void sendHttp(HttpRequest request, QObject* context, HttpDone done);

// What a reply read as it comes says: its status once the head is in, each piece of its
// body, and its end, whatever way it ended (the head may not have come).
struct HttpStreamCalls {
    std::function<void(int status)> head;
    std::function<void(const QByteArray& bytes)> body;
    std::function<void()> ended;
};

// A request whose reply is read as it comes, for a stream the server keeps open (no time
// limit: the caller keeps its own). Each piece of the body is small (some kilobytes), and
// the network waits for the caller to take it, however fast the server sends. Dropping
// it ends the exchange without a call.
class HttpStream {
public:
    virtual ~HttpStream() = default;
};

// Opens the stream through the module below; nothing, and the log says why, without it.
[[nodiscard]] std::unique_ptr<HttpStream> openHttpStream(const HttpRequest& request, HttpStreamCalls calls);

// The module that speaks HTTP (Qt's network library and some ten libraries it brings,
// which only the weather, the cloud and friends need), and its entry points: sendHttp
// itself and openHttpStream's maker, whose stream the caller owns.
inline constexpr char httpModule[] = "pemmo-http.so";
inline constexpr char httpEntry[] = "pemmoSendHttp";
inline constexpr char httpStreamEntry[] = "pemmoOpenHttpStream";
using SendHttp = void (*)(HttpRequest request, QObject* context, HttpDone done);
using OpenHttpStream = HttpStream* (*)(const HttpRequest& request, HttpStreamCalls calls);

}
