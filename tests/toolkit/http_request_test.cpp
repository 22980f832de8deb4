#include "toolkit/http_request.h"

#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pemmo_server.h"
#include "tests/support/test_certificate.h"

#include <QNetworkProxy>
#include <QObject>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace pemmo {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

// Sends and waits for the outcome.
std::optional<Result<HttpReply>> exchange(HttpRequest request)
{
    std::optional<Result<HttpReply>> outcome;
    sendHttp(std::move(request), nullptr, [&](Result<HttpReply> reply) { outcome.emplace(std::move(reply)); });
    test::waitUntil([&] { return outcome.has_value(); }, 10000);
    return outcome;
}

HttpRequest getOf(const LoopbackServer& server, HttpLimits limits = {})
{
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/path"));
    request.limits = limits;
    return request;
}

TEST(HttpRequest, DeliversStatusTypeAndBodyOfEveryStatus)
{
    struct Case {
        int status;
        std::string body;
    };
    for (const Case& c : { Case { 200, R"({"a":1})" }, Case { 404, "missing" }, Case { 500, "" }, Case { 204, "" } }) {
        LoopbackServer server;
        server.enqueue(ScriptedReply::json(c.body, c.status));
        const auto outcome = exchange(getOf(server));
        ASSERT_TRUE(outcome && outcome->isOk()) << c.status;
        EXPECT_EQ(outcome->value().status, c.status);
        EXPECT_EQ(outcome->value().body.toStdString(), c.body);
        if (c.status != 204) {
            EXPECT_EQ(outcome->value().contentType, "application/json");
        }
    }
}

TEST(HttpRequest, SendsMethodHeadersAndBody)
{
    LoopbackServer server;
    server.enqueue(ScriptedReply::json("{}"));
    HttpRequest request = getOf(server);
    request.method = "POST";
    request.headers = { { "authorization", "Bearer abc" }, { "content-type", "application/octet-stream" } };
    request.body = QByteArray("\x01\x02", 2);
    ASSERT_TRUE(exchange(request).value().isOk());
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].header("authorization"), "Bearer abc");
    EXPECT_EQ(received[0].body, std::string("\x01\x02", 2));
}

TEST(HttpRequest, EachPhaseHasItsTimeLimit)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        HttpLimits limits;
        bool isOk;
    };
    ScriptedReply silentHead;
    silentHead.neverFinishHead = true;
    ScriptedReply silentBody = ScriptedReply::json("{\"a\":1}");
    silentBody.neverFinishBody = true;
    ScriptedReply slowHead = ScriptedReply::json("{}");
    slowHead.headDelayMs = 600;
    ScriptedReply slowBody = ScriptedReply::json("{}");
    slowBody.bodyDelayMs = 600;
    const Case cases[] = {
        { "head never comes", silentHead, { 0, 300, 0 }, false },
        { "body never comes", silentBody, { 0, 5000, 300 }, false },
        // Once the request is out, the connect limit no longer applies.
        { "slow head within its limit", slowHead, { 200, 5000, 0 }, true },
        { "slow head past its limit", slowHead, { 0, 300, 0 }, false },
        // The body's limit starts with the head, so a slow body does not eat the head's time.
        { "slow body within its limit", slowBody, { 0, 400, 3000 }, true },
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.enqueue(c.reply);
        const auto outcome = exchange(getOf(server, c.limits));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->isOk(), c.isOk) << c.name << (outcome->isOk() ? "" : " " + outcome->failure().code + " " + outcome->failure().message);
        if (!c.isOk && !outcome->isOk()) {
            EXPECT_EQ(outcome->failure().code, "timeout") << c.name;
        }
    }
}

TEST(HttpRequest, FailuresBecomeValues)
{
    // A port that was free a moment ago: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 freePort = probe.serverPort();
    probe.close();

    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(freePort));
    auto outcome = exchange(refused);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "unreachable");

    HttpRequest notHttp;
    notHttp.url = QUrl("file:///etc/passwd");
    outcome = exchange(notHttp);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "badUrl");

    LoopbackServer server;
    server.enqueue(ScriptedReply::json(std::string(5000, 'x')));
    HttpLimits small;
    small.maxBodyBytes = 1000;
    outcome = exchange(getOf(server, small));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "tooLarge");

    // A body without end, as fast as it is taken, stops at the limit too.
    ScriptedReply endless;
    endless.body = std::string(64 * 1024, 'x');
    endless.endlessBody = true;
    // Not a type the server compresses: compressed, one letter over and over keeps its
    // compressor busy for seconds before the first byte goes out.
    endless.headers = { { "Content-Type", "application/octet-stream" } };
    server.enqueue(endless);
    outcome = exchange(getOf(server, small));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "tooLarge") << outcome->failure().message;

    // A redirect is given as the reply when asked so, never followed.
    ScriptedReply moved;
    moved.status = 302;
    moved.headers = { { "Location", "http://192.0.2.1/" } };
    server.enqueue(moved);
    HttpRequest answered = getOf(server, small);
    answered.redirects = Redirects::answer;
    outcome = exchange(answered);
    ASSERT_TRUE(outcome && outcome->isOk());
    EXPECT_EQ((*outcome)->status, 302);
}

// However fast the server sends, a stream hands its body over in small pieces, the
// network waiting for the reader; dropping it ends it without a call.
TEST(HttpRequest, AStreamComesInSmallPiecesAndEndsSilentlyWhenDropped)
{
    LoopbackServer server;
    ScriptedReply endless;
    endless.body = std::string(64 * 1024, 'x');
    endless.endlessBody = true;
    endless.headers = { { "Content-Type", "application/octet-stream" } };
    server.enqueue(endless);
    qsizetype taken = 0;
    qsizetype largest = 0;
    bool isEnded = false;
    HttpStreamCalls calls;
    bool isWhole = true;
    calls.body = [&](const QByteArray& bytes) {
        taken += bytes.size();
        largest = std::max(largest, bytes.size());
        isWhole = isWhole && bytes.count('x') == bytes.size();
    };
    calls.ended = [&] { isEnded = true; };
    std::unique_ptr<HttpStream> stream = openHttpStream(getOf(server), std::move(calls));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(test::waitUntil([&] { return taken > 1024 * 1024; }, 10'000));
    EXPECT_LE(largest, 64 * 1024);
    EXPECT_TRUE(isWhole) << "the body arrives as sent, without its chunks' framing";
    stream.reset();
    test::spinEvents(100);
    EXPECT_FALSE(isEnded);
}

// A server that answers every connection with `first`, then `repeated` over and over as
// fast as it is taken (nothing more when it is empty), and never closes. It reads nothing,
// so it stands for a web proxy as well as for a server.
class RawReplies {
public:
    RawReplies(QByteArray first, QByteArray repeated)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, first, repeated] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            const auto feed = [peer, repeated] {
                if (!repeated.isEmpty() && peer->bytesToWrite() < repeated.size())
                    peer->write(repeated);
            };
            peer->write(first);
            feed();
            QObject::connect(peer, &QTcpSocket::bytesWritten, peer, feed);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

const QByteArray endlessHeaders = QByteArray("X-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n").repeated(1000);

// A reply that never gets past its head, or declares a body past the request's limit,
// fails as soon as it shows it, with no time limit needed to end it and nothing of it kept.
TEST(HttpRequest, ARepliesHeadIsBounded)
{
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray repeated;
        const char* code;
    };
    const Case cases[] = {
        { "header lines without end", "HTTP/1.1 200 OK\r\n", endlessHeaders, "tooLarge" },
        { "interim replies without end", "", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000), "network" },
        { "a body declared past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n", "", "tooLarge" },
    };
    for (const Case& c : cases) {
        const RawReplies server(c.first, c.repeated);
        HttpRequest request;
        request.url = server.url();
        request.limits = { 0, 0, 0, 1024 * 1024 };
        const auto outcome = exchange(request);
        if (!outcome || outcome->isOk()) {
            ADD_FAILURE() << c.name << (outcome ? " was taken" : " never ended");
            continue;
        }
        EXPECT_EQ(outcome->failure().code, c.code) << c.name << ": " << outcome->failure().message;
    }
}

// Sets the program's web proxy while it lives.
class WebProxy {
public:
    explicit WebProxy(quint16 port)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }
    ~WebProxy() { QNetworkProxy::setApplicationProxy(m_kept); }
    WebProxy(const WebProxy&) = delete;
    WebProxy& operator=(const WebProxy&) = delete;

private:
    QNetworkProxy m_kept = QNetworkProxy::applicationProxy();
};

// A web proxy that opens tunnels, as a company's does: whatever host a CONNECT names, the
// tunnel reaches 127.0.0.1 at `port`.
class TunnelProxy {
public:
    explicit TunnelProxy(quint16 port)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, port] {
            QTcpSocket* client = m_server.nextPendingConnection();
            auto* server = new QTcpSocket(client);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, server, port] {
                if (server->state() != QAbstractSocket::UnconnectedState) {
                    server->write(client->readAll());
                    return;
                }
                if (!client->canReadLine())
                    return;
                m_asked.push_back(client->readLine().trimmed());
                while (client->canReadLine() && client->readLine() != "\r\n") { }
                server->connectToHost(QHostAddress::LocalHost, port);
            });
            QObject::connect(server, &QTcpSocket::connected, client, [client] { client->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
            QObject::connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
            QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // The request line of each tunnel asked for.
    const std::vector<QByteArray>& asked() const { return m_asked; }

private:
    QTcpServer m_server;
    std::vector<QByteArray> m_asked;
};

// A secure request goes through the web proxy in a tunnel, whose answer is bounded as a
// reply's head is: a proxy that never ends it fails the request at the bound.
TEST(HttpRequest, ASecureRequestTunnelsThroughTheWebProxy)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("server.crt");
    const QString key = dir.filePath("server.key");
    if (!test::makeCertificate(cert, key, test::KeyKind::ec, QStringLiteral("store.pemmo.test")))
        GTEST_SKIP() << "the openssl program cannot make a certificate here: run tools/install-deps test";
    test::PemmoServer server({}, {}, { "--tls-cert", cert, "--tls-key", key });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    const QSslConfiguration kept = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = kept;
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    QSslConfiguration::setDefaultConfiguration(trusting);
    HttpRequest request;
    // A name no resolver here knows: only the proxy can reach it.
    request.url = QUrl(QStringLiteral("https://store.pemmo.test:%1/v1/none").arg(server.baseUrl().port()));
    request.limits = { 0, 0, 0 };

    const TunnelProxy tunnels(static_cast<quint16>(server.baseUrl().port()));
    std::optional<Result<HttpReply>> outcome;
    {
        const WebProxy proxy(tunnels.port());
        outcome = exchange(request);
    }
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->isOk()) << outcome->failure().message;
    EXPECT_EQ(tunnels.asked(), std::vector<QByteArray> { "CONNECT store.pemmo.test:" + QByteArray::number(server.baseUrl().port()) + " HTTP/1.1" });

    const RawReplies endless("HTTP/1.1 200 Connection established\r\n", endlessHeaders);
    {
        const WebProxy proxy(endless.port());
        outcome = exchange(request);
    }
    QSslConfiguration::setDefaultConfiguration(kept);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->isOk());
    EXPECT_EQ(outcome->failure().code, "tooLarge") << outcome->failure().message;
}

// A redirect to another origin is followed without the request's credentials.
TEST(HttpRequest, ARedirectTakesCredentialsOnlyToItsOwnOrigin)
{
    for (const std::string host : { "127.0.0.1", "localhost" }) {
        SCOPED_TRACE(host);
        LoopbackServer server;
        const int port = server.port();
        server.setScript([host, port](const test::ReceivedRequest& request) {
            if (request.path == "/next")
                return ScriptedReply::json("{}");
            ScriptedReply moved;
            moved.status = 302;
            moved.headers = { { "Location", "http://" + host + ":" + std::to_string(port) + "/next" } };
            return moved;
        });
        HttpRequest request = getOf(server);
        request.headers = { { "Authorization", "Bearer abc" } };
        const auto outcome = exchange(request);
        ASSERT_TRUE(outcome && outcome->isOk());
        const auto received = server.requests();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].header("authorization"), host == "127.0.0.1" ? "Bearer abc" : "");
    }
}

// Over TLS the server's certificate is checked against what the system trusts. One that
// no trusted authority vouches for fails as "untrusted", which trusting its authority
// mends; one made for another name as "certificate", which it does not.
TEST(HttpRequest, ASecureServerIsReachedOnlyWithATrustedCertificate)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("server.crt");
    const QString key = dir.filePath("server.key");
    const QString misnamedCert = dir.filePath("misnamed.crt");
    const QString misnamedKey = dir.filePath("misnamed.key");
    if (!test::makeCertificate(cert, key)
        || !test::makeCertificate(misnamedCert, misnamedKey, test::KeyKind::ec, QStringLiteral("store.pemmo.test")))
        GTEST_SKIP() << "the openssl program cannot make a certificate here: run tools/install-deps test";
    test::PemmoServer server({}, {}, { "--tls-cert", cert, "--tls-key", key });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    test::PemmoServer misnamed({}, {}, { "--tls-cert", misnamedCert, "--tls-key", misnamedKey });
    ASSERT_TRUE(misnamed.isRunning()) << misnamed.errors();
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/v1/none"));

    auto outcome = exchange(request);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->isOk()) << "a certificate nobody vouches for";
    EXPECT_EQ(outcome->failure().code, "untrusted") << outcome->failure().message;

    const QSslConfiguration kept = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = kept;
    trusting.addCaCertificates(QSslCertificate::fromPath(cert));
    trusting.addCaCertificates(QSslCertificate::fromPath(misnamedCert));
    QSslConfiguration::setDefaultConfiguration(trusting);
    outcome = exchange(request);
    HttpRequest toMisnamed = request;
    toMisnamed.url = misnamed.baseUrl().resolved(QUrl("/v1/none"));
    const auto misnamedOutcome = exchange(toMisnamed);
    QSslConfiguration::setDefaultConfiguration(kept);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isOk()) << outcome->failure().message;
    EXPECT_EQ((*outcome)->status, 404);
    ASSERT_TRUE(misnamedOutcome);
    ASSERT_FALSE(misnamedOutcome->isOk()) << "a trusted certificate made for another name";
    EXPECT_EQ(misnamedOutcome->failure().code, "certificate") << misnamedOutcome->failure().message;
}

// A listening socket that never accepts nor reads, with a queue of one connection. Once
// `queued` connections fill it, the next connection's first packet is dropped, so
// connecting hangs as it does towards a computer that is off.
class DeafListener {
public:
    explicit DeafListener(int queued)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < queued; ++i) {
            m_fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            (void)::connect(m_fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~DeafListener()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    DeafListener(const DeafListener&) = delete;
    DeafListener& operator=(const DeafListener&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    int m_port = 0;
};

// Nobody listening, a host name that resolves nowhere and a connection never made in
// time are one failure: the address cannot be reached.
TEST(HttpRequest, AnAddressOutOfReachIsUnreachable)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 freePort = probe.serverPort();
    probe.close();
    const DeafListener full(1);
    ASSERT_GT(full.port(), 0);
    const HttpLimits connectIn300Ms { 300, 60'000, 0 };
    const std::pair<const char*, QString> cases[] = {
        { "nobody listens", QStringLiteral("http://127.0.0.1:%1/").arg(freePort) },
        { "unknown host", QStringLiteral("http://pemmo-store.invalid/") },
        { "no connection in time", QStringLiteral("http://127.0.0.1:%1/").arg(full.port()) },
    };
    for (const auto& [name, url] : cases) {
        HttpRequest request;
        request.url = QUrl(url);
        request.limits = connectIn300Ms;
        const auto outcome = exchange(request);
        ASSERT_TRUE(outcome) << name;
        ASSERT_FALSE(outcome->isOk()) << name;
        EXPECT_EQ(outcome->failure().code, "unreachable") << name << ": " << outcome->failure().message;
    }
}

// A large body going out slowly is under way, not a connection never made: only the
// reply's limit ends it.
TEST(HttpRequest, ABodyStillGoingOutIsLateNotUnreachable)
{
    const DeafListener deaf(0);
    ASSERT_GT(deaf.port(), 0);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(deaf.port()));
    request.method = "POST";
    request.body = QByteArray(64 * 1024 * 1024, 'x');
    request.limits = { 2000, 5000, 0 };
    const auto outcome = exchange(request);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->isOk());
    EXPECT_EQ(outcome->failure().code, "timeout") << outcome->failure().message;
}

TEST(HttpRequest, GoneContextDropsTheExchange)
{
    LoopbackServer server;
    ScriptedReply slow = ScriptedReply::json("{}");
    slow.headDelayMs = 200;
    server.enqueue(slow);
    auto context = std::make_unique<QObject>();
    bool isCalled = false;
    sendHttp(getOf(server), context.get(), [&](Result<HttpReply>) { isCalled = true; });
    context.reset();
    test::spinEvents(500);
    EXPECT_FALSE(isCalled);
}

}
}
