#include "pet/services/service_settings.h"
#include "tests/pet/cloud/cloud_device.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

// A computer whose services come only from the settings: a home of its own for the
// settings file, the preferences and the secrets.
class ConfiguredComputer {
public:
    ConfiguredComputer()
        : m_home("PEMMO_HOME", m_dir.path().toUtf8())
    {
        m_prefs = std::move(PrefsStore::open(m_dir.filePath("prefs.sqlite"))).value();
        m_vault = SecretVault::inFiles(m_dir.path());
    }

    // The pet program as it starts: the configured services, kept in the settings file
    // when a sign-in used them.
    std::unique_ptr<Cloud> start(std::string email = {}, std::string server = {})
    {
        CloudHooks hooks;
        hooks.webAuth = [this, email, server](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            ++m_pagesOpened;
            browse(server, email, request, std::move(done));
        };
        hooks.signedInWith = [](const CloudEndpoints& used) { ASSERT_TRUE(used.writeTo(ServiceSettings::standardPath())); };
        auto cloud = std::make_unique<Cloud>(*m_prefs, *m_vault, SystemClock::instance(),
            CloudEndpoints::configured(ServiceSettings::standard()), std::move(hooks));
        cloud->loadSignIn();
        return cloud;
    }

    int pagesOpened() const { return m_pagesOpened; }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_home;
    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<SecretVault> m_vault;
    int m_pagesOpened = 0;
};

std::optional<std::string> run(const std::function<void(Cloud::TextDone)>& operation)
{
    bool finished = false;
    std::optional<std::string> text;
    operation([&](const std::optional<std::string>& result) {
        text = result;
        finished = true;
    });
    if (!waitUntil([&] { return finished; }, 10'000))
        return "timed out";
    return text;
}

TEST(CloudAddresses, AnAccountSignedInThroughTheEnvironmentBacksUpAfterARestartWithoutIt)
{
    PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    ConfiguredComputer computer;
    const QByteArray address = QByteArray::fromStdString(server.baseText());
    std::unique_ptr<Cloud> first;
    {
        const ScopedEnv identity("PEMMO_IDENTITY_URL", address);
        const ScopedEnv store("PEMMO_STORE_URL", address);
        const ScopedEnv backend("PEMMO_BACKEND_URL", address);
        const ScopedEnv provider("PEMMO_IDENTITY_NAME", "Test Login");
        first = computer.start("noor@example.test", server.baseText());
        EXPECT_EQ(run([&](auto done) { first->signIn(false, done); }), std::nullopt);
    }
    ASSERT_EQ(first->email(), "noor@example.test");
    first.reset();

    // Started again without the environment: the settings file written at sign-in names them.
    std::unique_ptr<Cloud> again = computer.start();
    EXPECT_EQ(again->endpoints().identity, QUrl(QString::fromStdString(server.baseText())));
    EXPECT_EQ(again->endpoints().providerName, "Test Login");
    EXPECT_EQ(run([&](auto done) { again->backUp(std::nullopt, done); }), std::nullopt);
    again.reset();

    // With the file gone too, the account still has the services it was signed in with.
    ASSERT_TRUE(QFile::remove(ServiceSettings::standardPath()));
    std::unique_ptr<Cloud> bare = computer.start();
    EXPECT_EQ(bare->endpoints().backend, QUrl(QString::fromStdString(server.baseText())));
    EXPECT_EQ(run([&](auto done) { bare->backUp(std::nullopt, done); }), std::nullopt);

    // Signed out, the services are the configured ones again: none.
    bare->signOut();
    EXPECT_FALSE(bare->endpoints().isSet());
}

TEST(CloudAddresses, WithNoCloudSetASignInSaysSoAtOnceAndHowToSetOne)
{
    ConfiguredComputer computer;
    for (const char* variable : { "PEMMO_IDENTITY_URL", "PEMMO_STORE_URL" })
        qunsetenv(variable);
    std::unique_ptr<Cloud> cloud = computer.start();
    std::optional<std::string> told = std::string("not yet");
    cloud->signIn(false, [&](const std::optional<std::string>& text) { told = text; });
    ASSERT_TRUE(told.has_value());
    EXPECT_TRUE(told->starts_with("Could not sign in. No cloud server is set.")) << *told;
    EXPECT_NE(told->find("services.conf"), std::string::npos) << *told;
    EXPECT_EQ(computer.pagesOpened(), 0);
}

}
}
