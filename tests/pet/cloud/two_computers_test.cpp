#include "tests/pet/cloud/pet_records.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/front_proxy.h"
#include "tests/support/openid_provider_process.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkProxy>
#include <fstream>

namespace pemmo::test {
namespace {

// The program's requests go to the proxy in front of the server while it lives, as on a
// computer that reaches the server by its public name.
class ThroughTheFront {
public:
    explicit ThroughTheFront(int port)
        : m_before(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", static_cast<quint16>(port)));
    }
    ~ThroughTheFront() { QNetworkProxy::setApplicationProxy(m_before); }
    ThroughTheFront(const ThroughTheFront&) = delete;
    ThroughTheFront& operator=(const ThroughTheFront&) = delete;

private:
    QNetworkProxy m_before;
};

// Two people on two computers with a pet each, who know the server only by its public
// name: it runs behind a reverse proxy (which names them as computers elsewhere) and signs
// people in through the operator's OpenID Connect provider. They befriend each other
// through an invite link opened in a browser, send a note, and one restores a backup on
// a third data folder.
TEST(TwoComputers, BefriendThroughTheInvitePageSendANoteAndRestoreABackup)
{
    OpenIdProviderProcess provider;
    if (!provider.why().empty())
        GTEST_SKIP() << provider.why();
    FrontProxy front("203.0.113.7");
    ASSERT_GT(front.port(), 0);
    const std::string publicUrl = "http://pemmo.test:" + std::to_string(front.port());
    QTemporaryDir secrets;
    const std::string secret = "the-two-computers-client-secret";
    std::ofstream(secrets.filePath("secret").toStdString()) << secret << "\n";
    // The development sign-in is asked for too, and must stay off with a public address.
    PemmoServer server({}, {},
        { "--public-url", QString::fromStdString(publicUrl), "--trusted-proxy", "127.0.0.1", "--openid-issuer",
            QString::fromStdString(provider.issuer()), "--openid-client-id", "pemmo", "--openid-client-secret-file",
            secrets.filePath("secret"), "--dev-sign-in" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    front.forwardTo(server.port());
    ASSERT_TRUE(provider.serve("pemmo", secret, publicUrl + "/oidc/callback")) << provider.why();
    const ThroughTheFront proxied(front.port());

    const auto browserOf = [&](const std::string& login) {
        return [&provider, &front, login](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            const std::string opened = openedByHost(request).toString(QUrl::FullyEncoded).toStdString();
            deliverRedirect(signInThroughProvider(opened, login, provider.issuer(), front.port()), std::move(done));
        };
    };
    SocialDevice ann(server, "");
    SocialDevice bo(server, "");
    ann.webAuth = browserOf("ann");
    bo.webAuth = browserOf("bo");
    ASSERT_TRUE(ann.signInAndListen()) << server.errors();
    ASSERT_TRUE(bo.signInAndListen()) << server.errors();
    const std::string annUid = ann.uid();
    const std::string boUid = bo.uid();
    ASSERT_NE(annUid, boUid);

    std::optional<Result<std::string>> link;
    ann.social().inviteLink([&](Result<std::string> made) { link = std::move(made); });
    ASSERT_TRUE(waitUntil([&] { return link.has_value(); }, 10'000));
    ASSERT_TRUE(*link) << link->failure().message;
    EXPECT_EQ(link->value().rfind(publicUrl + "/f/", 0), 0u) << link->value();

    // Bo opens the link in his browser, signs in at the provider and says hello.
    const WalkEnd hello = helloThroughProvider(link->value(), "bo", provider.issuer(), front.port());
    ASSERT_EQ(hello.status, 200) << hello.body << server.errors();
    EXPECT_NE(hello.body.find("Hello sent to"), std::string::npos) << hello.body;
    // Ann's pet knows its own invite and adds Bo; Bo's pet asks him to be friends back.
    ASSERT_TRUE(waitUntil([&] { return ann.friendNamed(boUid).has_value(); }, 20'000)) << "Ann's pet adds Bo";
    ASSERT_TRUE(waitUntil([&] { return !bo.social().asking().empty(); }, 20'000)) << "Bo is asked to be friends back";
    const Note request = bo.social().asking().front();
    EXPECT_EQ(request.from, annUid);
    EXPECT_EQ(bo.run([&](auto done) { bo.social().accept(request, done); }), std::nullopt);
    ASSERT_TRUE(bo.friendNamed(annUid));

    EXPECT_EQ(ann.run([&](auto done) { ann.social().send(*ann.friendNamed(boUid), "heart", std::nullopt, done); }),
        std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !bo.shown.empty(); }, 20'000)) << "the note reaches Bo by his push stream";
    EXPECT_EQ(bo.shown.front().kind, "heart");

    const std::int64_t t = 1'700'000'000'000;
    storePet(ann.prefs(), "cartoon", { { 0, t + 1000 } }, t, 0b101);
    ASSERT_EQ(ann.backUp(), std::nullopt);
    CloudDevice annElsewhere(server, "");
    annElsewhere.webAuth = browserOf("ann");
    ASSERT_EQ(annElsewhere.signIn(), std::nullopt);
    std::optional<Result<std::vector<Backup>>> list;
    annElsewhere.cloud().backups([&](Result<std::vector<Backup>> result) { list = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return list.has_value(); }, 10'000));
    ASSERT_TRUE(*list);
    ASSERT_EQ(list->value().size(), 1u);
    EXPECT_EQ(annElsewhere.wait([&](auto done) {
        annElsewhere.cloud().restore(list->value().front(), [](std::function<void()> finished) { finished(); }, done);
    }),
        std::nullopt);
    EXPECT_EQ(recordOf(annElsewhere.prefs(), "cartoon")["temperKeepsakes"], 0b101);

    EXPECT_GT(front.forwarded(), 20) << "the pets spoke to the server only through its public name";
    // Nobody elsewhere may be anybody: the development sign-in stays off.
    httplib::Client elsewhere("http://pemmo.test:" + std::to_string(front.port()));
    elsewhere.set_proxy("127.0.0.1", front.port());
    const auto devPage = elsewhere.Post("/o/oauth2/v2/auth", "client_id=c&email=eve%40example.test",
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(devPage);
    EXPECT_EQ(devPage->status, 403);
}

}
}
