#pragma once

#include "toolkit/http_reply_reader.h"
#include "toolkit/http_request.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace pemmo {

class TlsTrust;

// What an exchange says as it goes; any of them may drop the exchange.
struct HttpExchangeCalls {
    // The request has started going out.
    std::function<void()> sent;
    // The final reply's head is in (after the redirects followed), with the body's length
    // when the head declares it.
    std::function<void(int status, const QByteArray& contentType, std::optional<qint64> length)> head;
    // A piece of the body, at most some kilobytes.
    std::function<void(const QByteArray& piece)> body;
    // The reply ended: whole, or with the failure that cut it short.
    std::function<void(std::optional<Failure> failure)> ended;
};

// One HTTP/1.1 exchange, each request on a connection of its own, read on the thread that
// made it. Every part of a reply from outside is bounded before it is kept: the head (a
// longer one fails the exchange as "tooLarge"), a chunk's size line and the trailer, and
// what waits unread (the connection stops taking bytes until the body is read). Redirects
// are followed as the request asks, without its credentials to another origin. Proxies
// are the ones the system names for the address, and a web proxy's answer to a tunnel is
// bounded as a head is; a secure connection trusts what `trust` adds to the system's
// store. Nothing is said from within the constructor, and nothing once the exchange is
// dropped.
class HttpExchange : public QObject {
public:
    // Redirects followed at most, as browsers do.
    static constexpr int maxRedirects = 20;

    HttpExchange(TlsTrust& trust, HttpRequest request, HttpExchangeCalls calls, QObject* parent = nullptr);
    ~HttpExchange() override;

private:
    void open(const QUrl& url);
    // Asks the web proxy for a tunnel to the server, and takes its answer.
    void askTunnel();
    void takeTunnel();
    // The request's "Proxy-Authorization" line for the web proxy; empty without one.
    QByteArray proxyAuthorization() const;
    void sendRequest();
    void take();
    // Takes the head when it is whole; false when more is needed or the exchange ended.
    bool takeHead();
    void takeBody();
    void closed();
    void fail(std::string code, std::string message);
    void end();
    // Calls a call and says whether this exchange still lives after it.
    template<typename Call, typename... Args>
    bool say(const Call& call, Args&&... args);

    enum class Phase : std::uint8_t { connecting, tunnel, head, body, over };

    TlsTrust& m_trust;
    HttpRequest m_request;
    HttpExchangeCalls m_calls;
    QUrl m_url;
    // The web proxy a plain request goes to in the absolute form, or a secure one through
    // a tunnel.
    std::optional<QNetworkProxy> m_viaProxy;
    std::unique_ptr<QTcpSocket> m_socket;
    Phase m_phase = Phase::connecting;
    bool m_isSent = false;
    int m_redirects = 0;
    HttpReplyReader m_reader;
};

}
