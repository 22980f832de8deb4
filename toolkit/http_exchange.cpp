#include "toolkit/http_exchange.h"

#include "toolkit/tls_trust.h"

#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

namespace pemmo {

namespace {

// What waits unread at most: the connection takes no more from the sender until the
// reader has taken it.
constexpr qint64 readBufferBytes = 16 * 1024;
// Headers the exchange writes itself.
constexpr std::array<const char*, 4> ownHeaders { "host", "content-length", "connection", "transfer-encoding" };
// Headers that carry credentials, which a redirect to another origin does not take along.
constexpr std::array<const char*, 3> credentialHeaders { "authorization", "cookie", "proxy-authorization" };

bool isAmong(const QByteArray& name, const auto& names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::uint16_t portOf(const QUrl& url)
{
    return static_cast<std::uint16_t>(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

// What a certificate no authority this computer trusts vouches for is refused with:
// trusting its authority mends it, where an expired one or one made for another name
// needs its server mended.
constexpr std::array untrustedErrors { QSslError::UnableToGetIssuerCertificate, QSslError::UnableToGetLocalIssuerCertificate,
    QSslError::UnableToVerifyFirstCertificate, QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
    QSslError::CertificateUntrusted };

// "untrusted" when trusting the certificate's authority would do, else "certificate".
std::string certificateCode(const QList<QSslError>& errors)
{
    const bool isTrustAlone = std::all_of(errors.begin(), errors.end(), [](const QSslError& error) {
        return std::find(untrustedErrors.begin(), untrustedErrors.end(), error.error()) != untrustedErrors.end();
    });
    return isTrustAlone ? "untrusted" : "certificate";
}

}

HttpExchange::HttpExchange(TlsTrust& trust, HttpRequest request, HttpExchangeCalls calls, QObject* parent)
    : QObject(parent)
    , m_trust(trust)
    , m_request(std::move(request))
    , m_calls(std::move(calls))
{
    QTimer::singleShot(0, this, [this] { open(m_request.url); });
}

HttpExchange::~HttpExchange()
{
    // The exchange may go inside one of its socket's calls: the socket goes later.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
}

template<typename Call, typename... Args>
bool HttpExchange::say(const Call& call, Args&&... args)
{
    if (!call)
        return true;
    const QPointer<HttpExchange> self(this);
    // A copy: the call may drop the exchange, and the call with it.
    const Call copy = call;
    copy(std::forward<Args>(args)...);
    return !self.isNull();
}

void HttpExchange::open(const QUrl& url)
{
    for (const auto& [name, value] : m_request.headers) {
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n')) {
            fail("badUrl", "a header holds a line break");
            return;
        }
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_url = url;
    m_phase = Phase::connecting;
    m_reader.reset();
    const bool isTls = url.scheme() == QLatin1String("https");
    m_socket = isTls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(readBufferBytes);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.front();
    // A web proxy takes a plain request itself, as it takes a browser's; a secure one goes
    // through it in a tunnel, asked for here so that the proxy's answer is bounded as a
    // reply's head is. Other kinds of proxy are the socket's.
    m_viaProxy = proxy.type() == QNetworkProxy::HttpProxy ? std::optional(proxy) : std::nullopt;
    m_socket->setProxy(m_viaProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);
    connect(m_socket.get(), &QAbstractSocket::readyRead, this, &HttpExchange::take);
    connect(m_socket.get(), &QAbstractSocket::disconnected, this, &HttpExchange::closed);
    connect(m_socket.get(), &QAbstractSocket::bytesWritten, this, [this] {
        // Asking the proxy for a tunnel is still connecting.
        if (m_phase != Phase::tunnel && !std::exchange(m_isSent, true))
            say(m_calls.sent);
    });
    connect(m_socket.get(), &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close is the disconnection's to judge.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        const bool isUnreachable = m_phase == Phase::connecting
            && (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError);
        fail(isUnreachable ? "unreachable" : "network", m_socket->errorString().toStdString());
    });
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket.get())) {
        QSslConfiguration configuration = tls->sslConfiguration();
        m_trust.apply(configuration);
        tls->setSslConfiguration(configuration);
        connect(tls, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            if (errors.isEmpty())
                fail("network", "the secure connection failed");
            else
                fail(certificateCode(errors), errors.front().errorString().toStdString());
        });
        if (m_viaProxy) {
            connect(tls, &QAbstractSocket::connected, this, &HttpExchange::askTunnel);
            // The socket reaches the proxy; the certificate must name the server.
            tls->setPeerVerifyName(url.host());
            tls->connectToHost(m_viaProxy->hostName(), m_viaProxy->port());
        } else {
            tls->connectToHostEncrypted(url.host(), portOf(url));
        }
    } else {
        connect(m_socket.get(), &QAbstractSocket::connected, this, &HttpExchange::sendRequest);
        if (m_viaProxy)
            m_socket->connectToHost(m_viaProxy->hostName(), m_viaProxy->port());
        else
            m_socket->connectToHost(url.host(), portOf(url));
    }
}

QByteArray HttpExchange::proxyAuthorization() const
{
    if (!m_viaProxy || m_viaProxy->user().isEmpty())
        return {};
    return "Proxy-Authorization: Basic " + (m_viaProxy->user() + ':' + m_viaProxy->password()).toUtf8().toBase64() + "\r\n";
}

void HttpExchange::askTunnel()
{
    const QString host = m_url.host(QUrl::FullyEncoded);
    const QByteArray authority = (host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1()) + ':'
        + QByteArray::number(portOf(m_url));
    m_phase = Phase::tunnel;
    m_socket->write("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n" + proxyAuthorization() + "\r\n");
}

void HttpExchange::takeTunnel()
{
    Result<std::optional<HttpReplyHead>> taken = m_reader.takeHead();
    if (!taken) {
        fail(taken.failure().code, "the proxy's answer: " + taken.failure().message);
        return;
    }
    if (!taken->has_value())
        return;
    if ((*taken)->status / 100 != 2) {
        fail("network", "the proxy refused the tunnel (" + std::to_string((*taken)->status) + ")");
        return;
    }
    // The server speaks first only once the tunnel's secure connection is asked for.
    if (m_reader.untaken() > 0) {
        fail("network", "the proxy sent more than its answer");
        return;
    }
    m_reader.reset();
    m_phase = Phase::connecting;
    static_cast<QSslSocket*>(m_socket.get())->startClientEncryption();
}

void HttpExchange::sendRequest()
{
    const QString host = m_url.host(QUrl::FullyEncoded);
    QByteArray hostHeader = host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (m_url.port() != -1)
        hostHeader += ':' + QByteArray::number(m_url.port());
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    // A plain request goes to the proxy itself; a tunnel's only passes through it.
    const bool isToProxy = m_viaProxy && qobject_cast<QSslSocket*>(m_socket.get()) == nullptr;
    if (isToProxy)
        target = m_url.scheme().toLatin1() + "://" + hostHeader + target;

    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n";
    if (isToProxy)
        head += proxyAuthorization();
    bool hasAgent = false;
    for (const auto& [name, value] : m_request.headers) {
        if (isAmong(name, ownHeaders))
            continue;
        hasAgent = hasAgent || name.compare("user-agent", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    // What Qt's network library said before; some services turn away a request without one.
    if (!hasAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    const bool carriesBody = !m_request.body.isEmpty() || m_request.method == "POST" || m_request.method == "PUT"
        || m_request.method == "PATCH";
    if (carriesBody)
        head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_phase = Phase::head;
    m_socket->write(head);
    if (carriesBody)
        m_socket->write(m_request.body);
}

void HttpExchange::take()
{
    if (m_phase != Phase::tunnel && m_phase != Phase::head && m_phase != Phase::body)
        return;
    m_reader.add(m_socket->readAll());
    if (m_phase == Phase::tunnel) {
        takeTunnel();
        return;
    }
    if (m_phase == Phase::head && !takeHead())
        return;
    takeBody();
}

bool HttpExchange::takeHead()
{
    Result<std::optional<HttpReplyHead>> taken = m_reader.takeHead();
    if (!taken) {
        fail(taken.failure().code, taken.failure().message);
        return false;
    }
    if (!taken->has_value())
        return false;
    const HttpReplyHead head = std::move(**taken);
    if (isRedirect(head.status) && !head.location.isEmpty() && m_request.redirects != Redirects::answer) {
        const QUrl next = m_url.resolved(QUrl::fromEncoded(head.location));
        const bool isWeb = next.isValid() && (next.scheme() == QLatin1String("http") || next.scheme() == QLatin1String("https"));
        const bool isAllowed = m_request.redirects == Redirects::sameHost
            ? isSameOrigin(m_url, next)
            : !(m_url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"));
        if (isWeb && isAllowed) {
            if (++m_redirects > maxRedirects) {
                fail("network", "too many redirects");
                return false;
            }
            // As browsers do: a form sent on is asked for again.
            if (head.status == 303 || ((head.status == 301 || head.status == 302) && m_request.method == "POST")) {
                m_request.method = "GET";
                m_request.body.clear();
            }
            if (!isSameOrigin(m_url, next))
                std::erase_if(m_request.headers, [](const auto& header) { return isAmong(header.first, credentialHeaders); });
            open(next);
            return false;
        }
    }
    m_phase = Phase::body;
    const bool hasBody = m_reader.startBody(head, m_request.method);
    // A chunked body's length is its chunks', whatever the head says.
    const std::optional<qint64> length = !hasBody ? std::optional<qint64>(0) : head.isChunked ? std::nullopt : head.length;
    if (!say(m_calls.head, head.status, head.contentType, length))
        return false;
    if (!hasBody) {
        end();
        return false;
    }
    return true;
}

void HttpExchange::takeBody()
{
    if (m_phase != Phase::body)
        return;
    // What one read brought is one piece, however many chunks it held.
    Result<HttpBodyPiece> piece = m_reader.takeBody();
    if (!piece) {
        fail(piece.failure().code, piece.failure().message);
        return;
    }
    if (!piece->bytes.isEmpty() && !say(m_calls.body, piece->bytes))
        return;
    // The end may drop the exchange.
    if (piece->isWhole)
        end();
}

void HttpExchange::closed()
{
    if (m_phase == Phase::over)
        return;
    // What came before the close is read first.
    if (m_socket->bytesAvailable() > 0) {
        const QPointer<HttpExchange> self(this);
        take();
        if (!self || m_phase == Phase::over)
            return;
    }
    if (m_phase == Phase::body && m_reader.endsAtClose()) {
        end();
        return;
    }
    fail("network", m_phase == Phase::body ? "the connection closed before the reply's end" : "the connection closed before a reply");
}

void HttpExchange::fail(std::string code, std::string message)
{
    if (m_phase == Phase::over)
        return;
    m_phase = Phase::over;
    if (m_socket)
        m_socket->disconnect(this);
    say(m_calls.ended, std::optional<Failure>(Failure { std::move(code), std::move(message) }));
}

void HttpExchange::end()
{
    m_phase = Phase::over;
    m_socket->disconnect(this);
    say(m_calls.ended, std::optional<Failure>());
}

}
