#include "pet/mind/temper_file.h"
#include "tests/support/pemmo_process.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

namespace pemmo {
namespace {

// The pet as a user runs it, stopped as a session or `kill` stops it: its records
// must hold the state of its last moment, and the program must end as a success.
TEST(Stop, SigtermFlushesTheRecordsAndExitsWithZero)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";

    QTemporaryDir home;
    QProcess pet;
    ASSERT_TRUE(test::startPemmo(pet, home)) << "the pet never loaded";

    const qint64 stoppedAtMs = QDateTime::currentMSecsSinceEpoch();
    ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
    ASSERT_TRUE(pet.waitForFinished(20000));
    const std::string output = pet.readAll().toStdString();
    EXPECT_EQ(pet.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(pet.exitCode(), 0) << output;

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
        EXPECT_GE(record.value("temperAt", std::int64_t { 0 }), stoppedAtMs) << record.dump();
    }
    EXPECT_EQ(records, 1);
}

}
}
