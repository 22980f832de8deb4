#include "tests/support/pemmo_process.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace pemmo {
namespace {

// Runs a program with `folder` read-only for it alone, as a file system remounted
// read-only after an error is: in a mount namespace of its own.
QStringList readOnlyFor(const QString& folder)
{
    return { QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("mount --bind -o ro \"$0\" \"$0\" && exec \"$@\""), folder };
}

bool stop(QProcess& pet)
{
    ::kill(static_cast<pid_t>(pet.processId()), SIGTERM);
    return pet.waitForFinished(20000) && pet.exitStatus() == QProcess::NormalExit && pet.exitCode() == 0;
}

// A data folder the pet cannot write: it starts all the same, says once that its
// preferences will not be kept, and is still the only pet of the folder.
TEST(ReadOnlyFolder, ThePetStartsLivesInMemoryAndStaysOne)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") });
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -m), so no folder can be read-only for the pet alone";

    QTemporaryDir lived;
    {
        QProcess pet;
        ASSERT_TRUE(test::startPemmo(pet, lived)) << "the pet never loaded";
        ASSERT_TRUE(stop(pet));
    }
    QTemporaryDir empty;
    for (const QTemporaryDir* home : { &lived, &empty }) {
        SCOPED_TRACE(home == &lived ? "a folder a pet lived in" : "an empty folder");
        QProcess pet;
        QByteArray said;
        ASSERT_TRUE(test::startPemmo(pet, *home, &said, readOnlyFor(home->path()))) << said.toStdString();
        // Once, with the cause, not only the step of SQLite's that failed.
        EXPECT_EQ(said.count(QByteArray(home->filePath(QStringLiteral("prefs.sqlite")).toUtf8() + " cannot be written")), 1)
            << said.toStdString();
        EXPECT_EQ(said.count(" cannot be written: Read-only file system ("), 2) << said.toStdString();

        QProcess later;
        later.setProcessEnvironment(pet.processEnvironment());
        const QStringList command = readOnlyFor(home->path()) + QStringList { test::pemmoPath() };
        later.start(command.front(), command.mid(1));
        ASSERT_TRUE(later.waitForFinished(test::startTimeoutMs));
        EXPECT_EQ(later.exitCode(), 0) << "a second start was not handed to the pet: " << later.readAll().toStdString();
        EXPECT_EQ(pet.state(), QProcess::Running);
        EXPECT_TRUE(stop(pet)) << pet.readAll().toStdString();
    }
}

// A data folder that cannot be made, below a file: the pet starts all the same and says
// so once, naming what is in the way, however often its records ask for the folder.
TEST(ReadOnlyFolder, AFolderThatCannotBeMadeIsSaidOnceWithWhatIsInTheWay)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QTemporaryDir root;
    QFile plain(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const QString home = root.filePath(QStringLiteral("plain/home"));

    QProcess pet;
    QByteArray said;
    ASSERT_TRUE(test::startPemmo(pet, root, &said, { QStringLiteral("env"), QStringLiteral("PEMMO_HOME=") + home }))
        << said.toStdString();
    EXPECT_TRUE(stop(pet));
    said += pet.readAll();
    EXPECT_EQ(said.count("The program's folder"), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QByteArray("The program's folder " + home.toUtf8() + " cannot be used ("
        + root.filePath(QStringLiteral("plain")).toUtf8() + " is not a folder)")))
        << said.toStdString();
}

}
}
