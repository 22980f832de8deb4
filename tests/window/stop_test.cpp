#include "pet/mind/temper_file.h"
#include "tests/support/custom_docs.h"
#include "tests/support/own_display.h"
#include "tests/support/pemmo_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_bus.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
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

}
}
