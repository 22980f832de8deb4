#include "tests/support/pemmo_process.h"

#include <QDir>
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

// A data folder that cannot be made: the pet starts all the same and says so once for
// each folder, naming what is in the way, and nothing of the pet's (its lock, its stores,
// its settings) says it again or gives another cause, however often its records ask for
// the folder.
TEST(ReadOnlyFolder, AFolderThatCannotBeMadeIsSaidOnceWithWhatIsInTheWay)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QTemporaryDir root;
    const QString plain = root.filePath(QStringLiteral("plain"));
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    const QString readOnlyHome = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(readOnlyHome));
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") });
    const bool canMount = probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;

    struct Case {
        const char* what;
        QStringList wrapper;
        // Each folder's line, as the pet says it.
        QStringList said;
    };
    const auto folderLine = [](const QString& folder, const QString& why) {
        return QStringLiteral("The program's folder %1 cannot be used (%2); nothing will be kept").arg(folder, why);
    };
    const QString below = plain + QStringLiteral("/home");
    std::vector<Case> cases {
        { "PEMMO_HOME below a file", { QStringLiteral("env"), QStringLiteral("PEMMO_HOME=") + below },
            { folderLine(below, plain + QStringLiteral(" is not a folder")) } },
        { "PEMMO_HOME naming a file", { QStringLiteral("env"), QStringLiteral("PEMMO_HOME=") + plain },
            { folderLine(plain, plain + QStringLiteral(" is not a folder")) } },
    };
    if (canMount) {
        const QString readOnly = QStringLiteral(": Read-only file system");
        cases.push_back({ "a read-only, empty home",
            readOnlyFor(readOnlyHome)
                + QStringList { QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("PEMMO_HOME"), QStringLiteral("-u"),
                      QStringLiteral("XDG_DATA_HOME"), QStringLiteral("-u"), QStringLiteral("XDG_CONFIG_HOME"),
                      QStringLiteral("HOME=") + readOnlyHome },
            { folderLine(readOnlyHome + QStringLiteral("/.local/share/pemmo"), readOnlyHome + QStringLiteral("/.local") + readOnly),
                folderLine(readOnlyHome + QStringLiteral("/.config/pemmo"), readOnlyHome + QStringLiteral("/.config") + readOnly) } });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess pet;
        QByteArray said;
        ASSERT_TRUE(test::startPemmo(pet, root, &said, c.wrapper)) << said.toStdString();
        EXPECT_TRUE(stop(pet));
        said += pet.readAll();
        EXPECT_EQ(said.count("The program's folder"), c.said.size()) << said.toStdString();
        for (const QString& line : c.said)
            EXPECT_TRUE(said.contains(line.toUtf8())) << line.toStdString() << " in " << said.toStdString();
        for (const char* again : { "PrefsStore", "lock", "settings are kept", "no preferences store", "could not read" })
            EXPECT_FALSE(said.contains(again)) << again << " in " << said.toStdString();
    }
    if (!canMount)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -m): the read-only home was not tried";
}

}
}
