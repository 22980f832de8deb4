#include "tests/support/pemmo_server.h"
#include "tests/support/test_certificate.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace pemmo::test {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// One HTTPS connection to 127.0.0.1 that trusts only the certificate in `trusted` and
// checks the server's name against it, as a careful client does; with a TLS 1.2 suite
// named, it offers only that one.
class TlsConnection {
public:
    TlsConnection(int port, const QString& trusted, const char* onlySuite = nullptr)
        : m_context(asio::ssl::context::tls_client)
        , m_stream(m_io, m_context)
    {
        m_context.load_verify_file(trusted.toStdString());
        if (onlySuite) {
            SSL_set_max_proto_version(m_stream.native_handle(), TLS1_2_VERSION);
            SSL_set_cipher_list(m_stream.native_handle(), onlySuite);
        }
        m_stream.set_verify_mode(asio::ssl::verify_peer);
        m_stream.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
        boost::system::error_code ec;
        m_stream.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
        if (!ec)
            m_stream.handshake(asio::ssl::stream_base::client, ec);
        m_isTrusted = !ec;
    }

    // Whether the handshake verified the server against the trusted certificate.
    bool isTrusted() const { return m_isTrusted; }

    // A GET on the connection kept alive: the status, or 0 when the connection failed.
    int get(const std::string& target)
    {
        http::request<http::empty_body> request(http::verb::get, target, 11);
        request.set(http::field::host, "127.0.0.1");
        request.keep_alive(true);
        boost::system::error_code ec;
        http::write(m_stream, request, ec);
        m_last = {};
        if (!ec)
            http::read(m_stream, m_buffer, m_last, ec);
        return ec ? 0 : m_last.result_int();
    }
    // A header of the last answer.
    std::string header(const char* name) const { return std::string(m_last[name]); }

private:
    asio::io_context m_io;
    asio::ssl::context m_context;
    asio::ssl::stream<tcp::socket> m_stream;
    boost::beast::flat_buffer m_buffer;
    http::response<http::string_body> m_last;
    bool m_isTrusted = false;
};

// Waits until the server's error output, gathered into `seen`, holds `text`.
bool waitForLog(PemmoServer& server, std::string& seen, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < until)
        seen += server.errors();
    return seen.find(text) != std::string::npos;
}

// A certificate and its key in a folder of the test's own.
class ServerTls : public testing::Test {
protected:
    void SetUp() override
    {
        if (!makeCertificate(cert, key))
            GTEST_SKIP() << "the openssl program cannot make a certificate here: run tools/install-deps test";
    }

    QTemporaryDir dir;
    const QString cert = dir.filePath("server.crt");
    const QString key = dir.filePath("server.key");
};

// pemmo-server serving HTTPS itself: a client that trusts only its certificate verifies it,
// SIGHUP reads a renewed certificate for new connections while open ones go on, and a
// reload that cannot be used keeps the certificate before.
TEST_F(ServerTls, ServesItsCertificateAndTakesARenewedOneOnHangUp)
{
    QFile::copy(cert, dir.filePath("first.crt"));
    PemmoServer server({}, {}, { "--tls-cert", cert, "--tls-key", key });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    EXPECT_EQ(server.baseText().rfind("https://127.0.0.1:", 0), 0u);

    TlsConnection open(server.port(), dir.filePath("first.crt"));
    ASSERT_TRUE(open.isTrusted());
    EXPECT_EQ(open.get("/v1/none"), 404);

    ASSERT_TRUE(makeCertificate(cert, key));
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGHUP), 0);
    std::string log;
    ASSERT_TRUE(waitForLog(server, log, "certificate and key read again")) << log;
    EXPECT_TRUE(TlsConnection(server.port(), cert).isTrusted()) << "new connections get the renewed certificate";
    EXPECT_FALSE(TlsConnection(server.port(), dir.filePath("first.crt")).isTrusted());
    EXPECT_EQ(open.get("/v1/none"), 404) << "a connection open before the reload goes on";

    std::ofstream(key.toStdString()) << "not a key\n";
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGHUP), 0);
    ASSERT_TRUE(waitForLog(server, log, "kept the certificate before")) << log;
    EXPECT_TRUE(TlsConnection(server.port(), cert).isTrusted()) << "a key that cannot be used changes nothing";
}

// In TLS 1.2 only suites with forward secrecy and authenticated encryption are taken, with
// either kind of key; every answer over HTTPS asks the browser to keep to it.
TEST_F(ServerTls, OffersOnlyForwardSecretAeadSuitesAndAsksToStayOnHttps)
{
    const QString rsaCert = dir.filePath("rsa.crt");
    const QString rsaKey = dir.filePath("rsa.key");
    ASSERT_TRUE(makeCertificate(rsaCert, rsaKey, KeyKind::rsa));
    PemmoServer ec({}, {}, { "--tls-cert", cert, "--tls-key", key });
    PemmoServer rsa({}, {}, { "--tls-cert", rsaCert, "--tls-key", rsaKey });
    ASSERT_TRUE(ec.isRunning() && rsa.isRunning()) << ec.errors() << rsa.errors();
    const struct {
        PemmoServer& server;
        const QString& trusted;
        const char* suite;
        bool isTaken;
    } cases[] = {
        { ec, cert, "ECDHE-ECDSA-AES128-GCM-SHA256", true },
        { ec, cert, "ECDHE-ECDSA-CHACHA20-POLY1305", true },
        { ec, cert, "ECDHE-ECDSA-AES128-SHA", false },
        { ec, cert, "ECDHE-ECDSA-AES256-SHA384", false },
        { rsa, rsaCert, "ECDHE-RSA-AES256-GCM-SHA384", true },
        { rsa, rsaCert, "AES128-GCM-SHA256", false },
        { rsa, rsaCert, "AES128-SHA", false },
        { rsa, rsaCert, "ECDHE-RSA-AES128-SHA", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TlsConnection(c.server.port(), c.trusted, c.suite).isTrusted(), c.isTaken) << c.suite;

    TlsConnection connection(ec.port(), cert);
    ASSERT_EQ(connection.get("/v1/none"), 404);
    EXPECT_EQ(connection.header("Strict-Transport-Security"), "max-age=31536000");
    EXPECT_EQ(connection.header("X-Content-Type-Options"), "nosniff");
}

// A hang-up, as an operator's reload sends it, is answered in every mode and ends nothing.
TEST(ServerHangUp, ReadsAgainWhatItCanAndGoesOn)
{
    std::signal(SIGPIPE, SIG_IGN);
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGHUP), 0);
    std::string log;
    EXPECT_TRUE(waitForLog(server, log, "SIGHUP: nothing to read again")) << log;
    httplib::Client client(server.baseText());
    const auto answered = client.Get("/v1/none");
    ASSERT_TRUE(answered) << "the server ended on SIGHUP";
    EXPECT_EQ(answered->status, 404);
}

TEST_F(ServerTls, RefusesToStartWithoutAUsableCertificate)
{
    const QString other = dir.filePath("other.key");
    ASSERT_TRUE(makeCertificate(dir.filePath("other.crt"), other));
    const struct {
        const char* what;
        QStringList arguments;
    } cases[] = {
        { "a certificate without its key", { "--tls-cert", cert } },
        { "a key of another certificate", { "--tls-cert", cert, "--tls-key", other } },
        { "a missing certificate", { "--tls-cert", dir.filePath("none.crt"), "--tls-key", key } },
    };
    for (const auto& c : cases) {
        PemmoServer server({}, {}, c.arguments);
        EXPECT_FALSE(server.isRunning()) << c.what;
    }
}

}
}
