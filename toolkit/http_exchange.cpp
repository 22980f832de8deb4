#include "toolkit/http_exchange.h"

#include "toolkit/tls_trust.h"

#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace pemmo {

namespace {

// What waits unread at most: the connection takes no more from the sender until the
// reader has taken it.
constexpr qint64 readBufferBytes = 16 * 1024;
// A chunk's size line or a trailer line longer than this is no server's.
constexpr qsizetype maxLineBytes = 1024;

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

// What a reply's head says that the exchange reads.
struct Head {
    int status = 0;
    QByteArray contentType;
    QByteArray location;
    std::optional<qint64> length;
    bool isChunked = false;
};

// The head's text without its blank line; a failure for one that is no HTTP reply's.
Result<Head> headOf(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray statusLine = lines.front().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    int status = 0;
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.") || parts[1].size() != 3
        || std::from_chars(parts[1].data(), parts[1].data() + 3, status).ec != std::errc() || status < 100)
        return Result<Head>::failed("network", "the reply is no HTTP reply");
    Head head;
    head.status = status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-type") {
            head.contentType = value;
        } else if (name == "location") {
            head.location = value;
        } else if (name == "transfer-encoding") {
            head.isChunked = value.split(',').back().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
        } else if (name == "content-length") {
            qint64 length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (error != std::errc() || end != value.data() + value.size() || length < 0 || (head.length && *head.length != length))
                return Result<Head>::failed("network", "the reply's length is unclear");
            head.length = length;
        }
    }
    return head;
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
    m_in.clear();
    const bool isTls = url.scheme() == QLatin1String("https");
    m_socket = isTls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    m_socket->setReadBufferSize(readBufferBytes);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const QNetworkProxy proxy = proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.front();
    // A web proxy takes a plain request itself, as it takes a browser's; a secure one
    // goes through it in a tunnel, which the socket makes.
    m_viaProxy = !isTls && proxy.type() == QNetworkProxy::HttpProxy ? std::optional(proxy) : std::nullopt;
    m_socket->setProxy(m_viaProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy);
    connect(m_socket.get(), &QAbstractSocket::readyRead, this, &HttpExchange::take);
    connect(m_socket.get(), &QAbstractSocket::disconnected, this, &HttpExchange::closed);
    connect(m_socket.get(), &QAbstractSocket::bytesWritten, this, [this] {
        if (!std::exchange(m_isSent, true))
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
            fail("network", errors.isEmpty() ? "the secure connection failed" : errors.front().errorString().toStdString());
        });
        tls->connectToHostEncrypted(url.host(), portOf(url));
    } else {
        connect(m_socket.get(), &QAbstractSocket::connected, this, &HttpExchange::sendRequest);
        if (m_viaProxy)
            m_socket->connectToHost(m_viaProxy->hostName(), m_viaProxy->port());
        else
            m_socket->connectToHost(url.host(), portOf(url));
    }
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
    if (m_viaProxy)
        target = m_url.scheme().toLatin1() + "://" + hostHeader + target;

    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n";
    if (m_viaProxy && !m_viaProxy->user().isEmpty())
        head += "Proxy-Authorization: Basic " + (m_viaProxy->user() + ':' + m_viaProxy->password()).toUtf8().toBase64() + "\r\n";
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
    if (m_phase != Phase::head && m_phase != Phase::body)
        return;
    m_in += m_socket->readAll();
    if (m_phase == Phase::head && !takeHead())
        return;
    takeBody();
}

bool HttpExchange::takeHead()
{
    for (;;) {
        qsizetype headEnd = m_in.indexOf("\r\n\r\n");
        qsizetype blank = 4;
        if (const qsizetype bare = m_in.indexOf("\n\n"); bare >= 0 && (headEnd < 0 || bare < headEnd)) {
            headEnd = bare;
            blank = 2;
        }
        if ((headEnd < 0 ? m_in.size() : headEnd) > maxHeadBytes) {
            fail("tooLarge", "the reply's head is too large");
            return false;
        }
        if (headEnd < 0)
            return false;
        Result<Head> head = headOf(m_in.left(headEnd));
        m_in.remove(0, headEnd + blank);
        if (!head) {
            fail(head.failure().code, head.failure().message);
            return false;
        }
        // An interim reply; the real one follows.
        if (head->status < 200)
            continue;
        if (isRedirect(head->status) && !head->location.isEmpty() && m_request.redirects != Redirects::answer) {
            const QUrl next = m_url.resolved(QUrl::fromEncoded(head->location));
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
                if (head->status == 303 || ((head->status == 301 || head->status == 302) && m_request.method == "POST")) {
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
        m_framing = m_request.method == "HEAD" || head->status == 204 || head->status == 304 ? Framing::none
            : head->isChunked                                                                  ? Framing::chunked
            : head->length                                                                     ? Framing::length
                                                                                               : Framing::untilClose;
        m_left = head->length.value_or(0);
        m_chunk = Chunk::size;
        if (m_framing == Framing::length && m_left == 0)
            m_framing = Framing::none;
        if (!say(m_calls.head, head->status, head->contentType))
            return false;
        if (m_framing == Framing::none) {
            end();
            return false;
        }
        return true;
    }
}

void HttpExchange::takeBody()
{
    // What one read brought is one piece, however many chunks it held.
    QByteArray piece;
    bool isWhole = false;
    while (m_phase == Phase::body && !m_in.isEmpty() && !isWhole) {
        if (m_framing == Framing::untilClose || (m_framing == Framing::chunked && m_chunk == Chunk::data)
            || m_framing == Framing::length) {
            const qsizetype size = m_framing == Framing::untilClose ? m_in.size() : static_cast<qsizetype>(std::min<qint64>(m_left, m_in.size()));
            piece += QByteArrayView(m_in).first(size);
            m_in.remove(0, size);
            m_left -= size;
            isWhole = m_framing == Framing::length && m_left == 0;
            if (m_framing == Framing::chunked && m_left == 0)
                m_chunk = Chunk::dataEnd;
            continue;
        }
        // A chunk's size line, the end of its data, or a line of the trailer.
        const qsizetype newline = m_in.indexOf('\n');
        if (newline < 0) {
            if (m_in.size() > maxLineBytes) {
                fail("network", "a chunk's line is too long");
                return;
            }
            break;
        }
        const QByteArray line = m_in.left(newline).trimmed();
        m_in.remove(0, newline + 1);
        switch (m_chunk) {
        case Chunk::size: {
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
            qint64 size = 0;
            const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            if (digits.isEmpty() || digits.size() > 15 || error != std::errc() || last != digits.data() + digits.size()) {
                fail("network", "a chunk's size is no number");
                return;
            }
            m_left = size;
            m_chunk = size == 0 ? Chunk::trailer : Chunk::data;
            m_trailerBytes = 0;
            break;
        }
        case Chunk::dataEnd:
            if (!line.isEmpty()) {
                fail("network", "a chunk does not end where it said");
                return;
            }
            m_chunk = Chunk::size;
            break;
        case Chunk::trailer:
            isWhole = line.isEmpty();
            m_trailerBytes += line.size();
            if (m_trailerBytes > maxHeadBytes) {
                fail("tooLarge", "the reply's trailer is too large");
                return;
            }
            break;
        case Chunk::data:
            break;
        }
    }
    if (!piece.isEmpty() && !say(m_calls.body, piece))
        return;
    // The end may drop the exchange.
    if (isWhole)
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
    if (m_phase == Phase::body && m_framing == Framing::untilClose) {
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
