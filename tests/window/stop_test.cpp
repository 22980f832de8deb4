#include "pet/cloud/account_addresses.h"
#include "pet/cloud/cloud.h"
#include "pet/mind/temper_file.h"
#include "tests/support/custom_docs.h"
#include "tests/support/front_proxy.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/pemmo_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"
#include "toolkit/prefs_store.h"
#include "toolkit/secret_vault.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <optional>

namespace pemmo {
namespace {

// How a pet is started and ended.
struct Ending {
    const char* name;
    // A custom pet whose document is the heaviest a store reads: it arrives from the
    // preferences moments after the start, and is drawn when the stop comes.
    bool heavyCustomPet = false;
    // A session bus that takes connections and never answers.
    bool silentBus = false;
    // The X server goes away instead of a SIGTERM.
    bool displayDies = false;
    int exitCode = 0;
};

// The pet as a user runs it, stopped as a session or `kill` stops it, or by the loss of
// its X server: its records must hold the state of its last moment, whatever the pet was
// busy with, and a stop signal must end it as a success.
TEST(Stop, TheRecordsHoldThePetsLastMomentHoweverItEnds)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const Ending endings[] = {
        { .name = "SIGTERM" },
        { .name = "SIGTERM while a heavy custom pet is drawn", .heavyCustomPet = true },
        { .name = "SIGTERM with a silent session bus", .silentBus = true },
        { .name = "the X server goes away", .displayDies = true, .exitCode = 1 },
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        QTemporaryDir home;
        if (ending.heavyCustomPet) {
            Result<std::unique_ptr<PrefsStore>> prefs = PrefsStore::open(home.filePath("prefs.sqlite"));
            ASSERT_TRUE(prefs);
            ASSERT_TRUE((*prefs)->put("style", PrefValue(std::string("custom"))));
            ASSERT_TRUE(test::storeCustomDocs(**prefs, { test::heaviestCustomDoc(true) }));
        }
        const test::SilentBus silent;
        std::optional<test::ScopedEnv> onSilentBus;
        if (ending.silentBus) {
            ASSERT_TRUE(silent.isListening());
            onSilentBus.emplace("DBUS_SESSION_BUS_ADDRESS", silent.address().toUtf8());
        }
        std::optional<test::OwnDisplay> display;
        std::optional<test::ScopedEnv> onDisplay;
        if (ending.displayDies) {
            display.emplace(QSize(1280, 800), test::OwnDisplay::Manager::none);
            ASSERT_TRUE(display->isRunning()) << display->why().toStdString();
            onDisplay.emplace("DISPLAY", display->name().toUtf8());
        }

        QProcess pet;
        QByteArray said;
        ASSERT_TRUE(test::startPemmo(pet, home, &said)) << said.toStdString();
        if (ending.silentBus) {
            EXPECT_EQ(said.count("does not answer"), 1) << said.toStdString();
        }

        const qint64 stoppedAtMs = QDateTime::currentMSecsSinceEpoch();
        if (ending.displayDies)
            display.reset();
        else
            ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
        ASSERT_TRUE(pet.waitForFinished(20000));
        const std::string output = (said + pet.readAll()).toStdString();
        EXPECT_EQ(pet.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(pet.exitCode(), ending.exitCode) << output;

        Result<std::unique_ptr<PrefsStore>> prefs = PrefsStore::open(home.filePath("prefs.sqlite"));
        ASSERT_TRUE(prefs);
        const std::string recordPrefix = TemperFile::keyFor("");
        int records = 0;
        for (const std::string& key : (*prefs)->keys()) {
            if (!key.starts_with(recordPrefix))
                continue;
            ++records;
            const nlohmann::json record = nlohmann::json::parse((*prefs)->getText(key).value_or("{}"));
            // The temper was brought up to the moment of the stop, not left at its last
            // periodic write.
            EXPECT_GE(record.value("temperAt", std::int64_t { 0 }), stoppedAtMs) << key << ": " << record.dump();
        }
        // A custom pet may also keep the record it had before its document came.
        if (ending.heavyCustomPet) {
            EXPECT_GE(records, 1) << output;
        } else {
            EXPECT_EQ(records, 1) << output;
        }
    }
}

// Signs the pet of `home` in to `account`, as its own sign-in leaves it: the account and
// its services in the preferences, the refresh token in the vault.
bool signIn(const QTemporaryDir& home, const test::ServerAccount& account, const CloudEndpoints& services)
{
    Result<std::unique_ptr<PrefsStore>> prefs = PrefsStore::open(home.filePath("prefs.sqlite"));
    return prefs && (*prefs)->put("cloud.uid", PrefValue(account.uid)) && (*prefs)->put("cloud.email", PrefValue(account.email))
        && account_addresses::keep(**prefs, services)
        && SecretVault::open(home.path())->write(Cloud::refreshSecret, account.refreshToken);
}

// Reads what the pet says until `text` shows; false when it ended or went quiet first.
bool readUntil(QProcess& pet, QByteArray& said, const char* text)
{
    while (!said.contains(text) && pet.waitForReadyRead(test::startTimeoutMs))
        said += pet.readAll();
    return said.contains(text);
}

// A signed-in pet whose server has stopped answering, while its token's refresh is out:
// a stop takes its window away at once and ends it without waiting on the server, and a
// pet started while it ends is not handed to it but runs once it has gone.
TEST(Stop, APetWhoseServerStoppedAnsweringEndsWithoutWaitingOnIt)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    test::PemmoServer server;
    ASSERT_TRUE(server.isRunning()) << server.errors();
    // The identity service is reached through a front that counts the requests it passes.
    test::FrontProxy front("127.0.0.1");
    ASSERT_GT(front.port(), 0);
    front.forwardTo(server.port());
    const std::optional<test::ServerAccount> account = test::signInOnServer(server.baseText(), "stop@example.test");
    ASSERT_TRUE(account);
    CloudEndpoints services;
    services.identity = QUrl("http://127.0.0.1:" + QString::number(front.port()));
    services.store = server.baseUrl();
    services.backend = server.baseUrl();
    services.projectId = "pemmo-test";
    QTemporaryDir home;
    ASSERT_TRUE(signIn(home, *account, services));

    // The server takes connections and never answers.
    const auto serverPid = static_cast<pid_t>(server.processId());
    ASSERT_EQ(::kill(serverPid, SIGSTOP), 0);
    const auto answersAgain = qScopeGuard([serverPid] { ::kill(serverPid, SIGCONT); });

    QProcess pet;
    QByteArray said;
    ASSERT_TRUE(test::startPemmo(pet, home, &said)) << said.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return front.forwarded() > 0; }, test::startTimeoutMs))
        << "no refresh went out: " << (said + pet.readAll()).toStdString();
    ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
    ASSERT_TRUE(readUntil(pet, said, "unfinished exchange")) << said.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return test::visibleWindows("Pemmo", pet.processId()).isEmpty(); }, 10'000))
        << "the window stayed while the pet ended";

    QProcess later;
    QByteArray laterSaid;
    EXPECT_TRUE(test::startPemmo(later, home, &laterSaid)) << "a pet started meanwhile did not run: " << laterSaid.toStdString();
    ASSERT_TRUE(pet.waitForFinished(15'000)) << "the pet waited on its server";
    said += pet.readAll();
    EXPECT_EQ(pet.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(pet.exitCode(), 0) << said.toStdString();

    ::kill(static_cast<pid_t>(later.processId()), SIGTERM);
    EXPECT_TRUE(later.waitForFinished(15'000)) << "the later pet waited on its server";
    later.kill();
    later.waitForFinished(5000);
}

}
}
