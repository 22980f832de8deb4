/*
 * Starts a real TLS server with a certificate from a private authority and sends it requests while
 * SSL_CERT_FILE and SSL_CERT_DIR name different files and folders. The certificates are made once
 * in a temporary folder, and the server and the request are shared by the cases; the environment
 * and the log capture are new for each. A case passes on two counts: whether the server was
 * reached, and what was logged about the names.
 */
#include "toolkit/http_request.h"

#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/pemmo_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_certificate.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Sends and waits for the outcome.
std::optional<Result<HttpReply>> exchange(HttpRequest request)
{
    // Stays empty if no answer comes within ten seconds, which the caller tells apart from a
    // request that failed.
    std::optional<Result<HttpReply>> outcome;
    sendHttp(std::move(request), nullptr, [&](Result<HttpReply> reply) { outcome.emplace(std::move(reply)); });
    test::waitUntil([&] { return outcome.has_value(); }, 10000);
    return outcome;
}

// Joins the files into one, in the order given. PEM blocks can simply follow one another, which is
// how the bundle is made.
bool copyFiles(const QStringList& from, const QString& to)
{
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QString& path : from) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        out.write(in.readAll());
    }
    return true;
}

// A server whose certificate a private authority signed is reached once SSL_CERT_FILE or
// SSL_CERT_DIR names that authority, as with OpenSSL's own programs; what cannot be read
// is said once in the log and leaves the system's store to judge.
TEST(TlsTrust, APrivateAuthorityNamedByTheEnvironmentIsTrusted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString authority = dir.filePath("authority.crt");
    const QString cert = dir.filePath("server.crt");
    if (!test::makeAuthorityAndCertificate(authority, dir.filePath("authority.key"), cert, dir.filePath("server.key")))
        GTEST_SKIP() << "the openssl program cannot make certificates here: run tools/install-deps test";
    // A bundle with another certificate before the authority, and a folder of them.
    ASSERT_TRUE(test::makeCertificate(dir.filePath("other.crt"), dir.filePath("other.key")));
    // The authority comes second, so a reader that stops after the first certificate would miss
    // it.
    ASSERT_TRUE(copyFiles({ dir.filePath("other.crt"), authority }, dir.filePath("bundle.pem")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("authorities"));
    ASSERT_TRUE(QFile::copy(authority, dir.filePath("authorities/friends.pem")));
    // A private key is readable PEM but holds no certificate, so this file opens well and still
    // yields nothing to trust.
    ASSERT_TRUE(copyFiles({ dir.filePath("server.key") }, dir.filePath("garbage.pem")));

    test::PemmoServer server({}, {}, { "--tls-cert", cert, "--tls-key", dir.filePath("server.key") });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/v1/none"));

    struct Case {
        const char* what;
        QByteArray certFile;
        QByteArray certDirs;
        bool isReached;
        const char* said; // what the one log line holds, or nothing
    };
    // The folder case names two places split by a colon, "none" and then "authorities": the first
    // is logged as no folder, and the second must still be used.
    const QByteArray path = dir.path().toUtf8();
    const Case cases[] = {
        { "nothing named", {}, {}, false, nullptr },
        { "the authority's file", path + "/authority.crt", {}, true, nullptr },
        { "a bundle holding it", path + "/bundle.pem", {}, true, nullptr },
        { "a folder holding it, after one missing", {}, path + "/none:" + path + "/authorities", true, "which is not a folder" },
        { "a missing file", path + "/none.pem", {}, false, "none.pem: no such file" },
        { "a file of no certificate", path + "/garbage.pem", {}, false, "holds no certificate" },
        { "a folder given as the file", path + "/authorities", {}, false, "not a plain file" },
    };
    for (const Case& c : cases) {
        // Both variables are set for each case, so a value from the environment of the test run
        // cannot decide the result.
        const test::ScopedEnv file("SSL_CERT_FILE", c.certFile);
        const test::ScopedEnv dirs("SSL_CERT_DIR", c.certDirs);
        const test::LogCapture log;
        // The second request meets the same unreadable name again; the log must still hold one
        // line after both.
        for (int round = 0; round < 2; ++round) {
            const auto outcome = exchange(request);
            ASSERT_TRUE(outcome) << c.what;
            EXPECT_EQ(outcome->isOk(), c.isReached) << c.what << ": " << (outcome->isOk() ? "" : outcome->failure().message);
            if (outcome->isOk()) {
                // The path does not exist on the server, so a 404 shows that the TLS handshake
                // succeeded and HTTP was spoken.
                EXPECT_EQ((*outcome)->status, 404) << c.what;
            }
        }
        EXPECT_EQ(log.countStartingWith("TlsTrust: "), c.said ? 1u : 0u) << c.what;
        if (c.said) {
            EXPECT_EQ(log.countContaining(c.said), 1u) << c.what;
        }
    }
}

}
}
