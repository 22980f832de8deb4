/*
 * Starts the pet with its data and config folders already made open, stops it with SIGTERM and
 * checks what it left there. The XDG variables name the parents of the two folders. The files are
 * looked at once the process has ended, so what it writes while stopping counts too.
 */
#include "tests/support/open_folder.h"
#include "tests/support/pemmo_process.h"

#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace pemmo {
namespace {

// The user made the program's folders before its first start, open to everyone as
// `mkdir` makes them: every file the pet writes there is still theirs alone.
TEST(FirstStart, InFoldersMadeOpenBeforehandEveryFileIsTheUsersAlone)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const test::OpenFolder data(QStringLiteral("share/pemmo"));
    const test::OpenFolder config(QStringLiteral("config/pemmo"));
    // PEMMO_HOME is dropped from the environment so that the XDG folders decide where the files
    // go.
    const QStringList inTheXdgFolders { QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("PEMMO_HOME"),
        QStringLiteral("XDG_DATA_HOME=") + data.root.filePath(QStringLiteral("share")),
        QStringLiteral("XDG_CONFIG_HOME=") + config.root.filePath(QStringLiteral("config")) };
    const QTemporaryDir unused;
    QProcess pet;
    QByteArray said;
    ASSERT_TRUE(test::startPemmo(pet, unused, &said, inTheXdgFolders)) << said.toStdString();
    ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
    ASSERT_TRUE(pet.waitForFinished(20000));
    EXPECT_EQ(pet.exitCode(), 0) << pet.readAll().toStdString();

    // These come first because a folder nothing was written to would also list no open files.
    EXPECT_TRUE(QFileInfo::exists(data.file(QStringLiteral("prefs.sqlite"))));
    EXPECT_TRUE(QFileInfo::exists(config.file(QStringLiteral("host.sqlite"))));
    EXPECT_EQ(test::openToOthers(data.path).join(", ").toStdString(), "");
    EXPECT_EQ(test::openToOthers(config.path).join(", ").toStdString(), "");
}

}
}
