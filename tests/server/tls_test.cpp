#include "tests/support/pemmo_server.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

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

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl program;
// false when it cannot run.
bool makeCertificate(const QString& cert, const QString& key)
{
    QProcess openssl;
    openssl.start("openssl", { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days",
                                 "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                 "-out", cert });
    return openssl.waitForFinished(30'000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// One HTTPS connection to 127.0.0.1 that trusts only the certificate in `trusted` and
// checks the server's name against it, as a careful client does.
class TlsConnection {
public:
    TlsConnection(int port, const QString& trusted)
        : m_context(asio::ssl::context::tls_client)
        , m_stream(m_io, m_context)
    {
        m_context.load_verify_file(trusted.toStdString());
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
        http::response<http::string_body> response;
        if (!ec)
            http::read(m_stream, m_buffer, response, ec);
        return ec ? 0 : response.result_int();
    }

private:
    asio::io_context m_io;
    asio::ssl::context m_context;
    asio::ssl::stream<tcp::socket> m_stream;
    boost::beast::flat_buffer m_buffer;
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
