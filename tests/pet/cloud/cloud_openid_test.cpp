/*
 * Signs two devices in through an outside OpenID provider instead of the server's own page, then
 * carries a pet from one to the other by backup and restore. The provider's issuer configures the
 * server, and the server's address in turn gives the provider its callback, so the two are started
 * in that order.
 */
#include "tests/pet/cloud/cloud_device.h"
#include "tests/pet/cloud/pet_records.h"
#include "tests/support/openid_provider_process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pemmo::test {
namespace {

TEST(CloudOpenId, SignsInThroughTheProviderBacksUpAndRestoresOnAnotherDataFolder)
{
    OpenIdProviderProcess provider;
    // A provider that cannot run on this computer skips the test rather than failing it.
    if (!provider.why().empty())
        GTEST_SKIP() << provider.why();
    QTemporaryDir secrets;
    const std::string secret = "the-pet-test-client-secret";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the server is told to read it.
    std::ofstream(secrets.filePath("secret").toStdString()) << secret << "\n";
    PemmoServer server({}, {},
        { "--openid-issuer", QString::fromStdString(provider.issuer()), "--openid-client-id", "pemmo",
            "--openid-client-secret-file", secrets.filePath("secret") });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    ASSERT_TRUE(provider.serve("pemmo", secret, server.baseText() + "/oidc/callback")) << provider.why();

    // The e-mails stay empty because the webAuth set below replaces the page where they would be
    // picked; the person is "sam" at the provider.
    CloudDevice first(server, "");
    CloudDevice second(server, "");
    for (CloudDevice* device : { &first, &second }) {
        device->webAuth = [&provider](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            const std::string opened = openedByHost(request).toString(QUrl::FullyEncoded).toStdString();
            deliverRedirect(signInThroughProvider(opened, "sam", provider.issuer()), std::move(done));
        };
    }
    ASSERT_EQ(first.signIn(), std::nullopt) << server.errors();
    ASSERT_EQ(second.signIn(), std::nullopt) << server.errors();

    const std::int64_t t = 1'700'000'000'000;
    storePet(first.prefs(), "cartoon", { { 0, t + 1000 }, { 2, t + 5000 } }, t, 0b11);
    first.prefs().put("pet_names", std::string("{\"cartoon\":\"Sprout\"}"));
    ASSERT_EQ(first.backUp(), std::nullopt);

    std::optional<Result<std::vector<Backup>>> list;
    second.cloud().backups([&](Result<std::vector<Backup>> result) { list = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return list.has_value(); }));
    ASSERT_TRUE(list->isOk());
    // The second device has not backed up, so the one entry is the first device's; separate
    // accounts would leave this list empty.
    ASSERT_EQ(list->value().size(), 1u) << "the same person at the provider is the same account";
    const auto restored = second.wait([&](auto done) {
        second.cloud().restore(list->value().front(), [](std::function<void()> finished) { finished(); }, done);
    });
    EXPECT_EQ(restored, std::nullopt);
    EXPECT_EQ(recordOf(second.prefs(), "cartoon")["temperKeepsakes"], 0b11);
    EXPECT_EQ(second.prefs().getText("pet_names"), "{\"cartoon\":\"Sprout\"}");
}

}
}
