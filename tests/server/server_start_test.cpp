#include "tests/support/pemmo_server.h"

#include <QFileInfo>
#include <httplib.h>

namespace pemmo::test {
namespace {

constexpr const char* signInLine = "pemmo-server: sign-in";
constexpr const char* nobodyLine = "pemmo-server: nobody can sign in yet.";
constexpr const char* newStore = "a new, empty store";

// A server nobody can sign in to says so at start, and its sign-in page tells whoever
// runs it what to add.
TEST(ServerStart, SaysWhoCanSignInAndWhatToAdd)
{
    {
        PemmoServer server({}, {}, {});
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(nobodyLine);
        EXPECT_NE(log.find(std::string(nobodyLine) + " Sign-in is not set up on this server. Whoever runs it can name an "
                                                     "OpenID Connect provider (--openid-issuer, --openid-client-id and "
                                                     "the client secret) or, for a try on that computer alone, start it "
                                                     "with --dev-sign-in.\n"),
            std::string::npos)
            << log;
        httplib::Client http(server.baseText());
        const auto page = http.Get("/o/oauth2/v2/auth?client_id=c&redirect_uri=http://127.0.0.1:9/&response_type=code"
                                   "&code_challenge_method=S256&code_challenge="
            + std::string(43, 'c'));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 403);
        for (const char* named : { "--openid-issuer", "--openid-client-id", "--dev-sign-in" })
            EXPECT_NE(page->body.find(named), std::string::npos) << named << " in " << page->body;
    }
    {
        PemmoServer server;
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(signInLine);
        EXPECT_NE(log.find("pemmo-server: sign-in on the development page, where anyone may be anyone; it answers on "
                           "this computer only\n"),
            std::string::npos)
            << log;
    }
}

// A mistyped --data makes no tree of folders; a folder of its own is made, and a store
// without accounts is said to be new.
TEST(ServerStart, MakesOnlyItsOwnDataFolderAndSaysWhenTheStoreIsNew)
{
    const QTemporaryDir root;
    {
        PemmoServer server({}, root.filePath("missing/data"));
        EXPECT_FALSE(server.isRunning());
        const std::string log = server.errors();
        EXPECT_NE(log.find("cannot make the data folder " + root.filePath("missing/data").toStdString() + ": the folder "
                      + root.filePath("missing").toStdString() + " does not exist"),
            std::string::npos)
            << log;
        EXPECT_FALSE(QFileInfo::exists(root.filePath("missing")));
    }
    const QString data = root.filePath("data");
    {
        PemmoServer server({}, data);
        ASSERT_TRUE(server.isRunning()) << server.errors();
        const std::string log = server.errorsUntil(signInLine);
        EXPECT_NE(log.find("pemmo-server: the store in " + data.toStdString() + "/pemmo.db has no accounts yet: " + newStore),
            std::string::npos)
            << log;
        EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        ASSERT_TRUE(signInOnServer(server.baseText(), "ann@example.test"));
    }
    PemmoServer again({}, data);
    ASSERT_TRUE(again.isRunning()) << again.errors();
    const std::string log = again.errorsUntil(signInLine);
    EXPECT_NE(log.find(signInLine), std::string::npos) << log;
    EXPECT_EQ(log.find(newStore), std::string::npos) << log;
}

}
}
