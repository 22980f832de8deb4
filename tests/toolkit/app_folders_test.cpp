/*
 * Checks where the program keeps its data and settings, and what it reports when it cannot have
 * those folders. Both tests run a table of cases, each setting the environment variables through
 * scoped guards before asking for the folders, so the functions must read the environment afresh
 * on each call. All paths lie in a temporary folder, which keeps the user's real files out of it.
 */
#include "toolkit/app_folders.h"
#include "toolkit/prefs_store.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(AppFolders, FollowTheXdgPlacesUnlessPemmoHomeIsSet)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray data = root.filePath("data").toUtf8();
    const QByteArray config = root.filePath("config").toUtf8();
    // Two levels that do not exist yet, so making this folder means making its parent too.
    const QByteArray home = root.filePath("home/nested").toUtf8();

    struct Case {
        QByteArray pemmoHome;
        QString dataFolder;
        QString configFolder;
    };
    // PEMMO_HOME is used as it stands for both folders and wins over the XDG variables, which stay
    // set in both rows; only the XDG places get "pemmo" appended.
    const Case cases[] = {
        { {}, root.filePath("data/pemmo"), root.filePath("config/pemmo") },
        { home, home, home },
    };
    const test::ScopedEnv dataHome("XDG_DATA_HOME", data);
    const test::ScopedEnv configHome("XDG_CONFIG_HOME", config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pemmoHome.constData());
        const test::ScopedEnv pemmoHome("PEMMO_HOME", c.pemmoHome);
        EXPECT_EQ(appDataFolder(), c.dataFolder);
        EXPECT_EQ(appConfigFolder(), c.configFolder);
        EXPECT_EQ(PrefsStore::defaultPath(), c.dataFolder + QStringLiteral("/prefs.sqlite"));
        // The pets' records and the user's tokens are the user's alone.
        for (const QString& folder : { c.dataFolder, c.configFolder }) {
            // Nothing in the test makes these folders, so they exist only if the calls above made
            // them. Mode 0700 passes the mask below and 0750 fails it.
            const QFileInfo made(folder);
            EXPECT_TRUE(made.isDir()) << folder.toStdString();
            EXPECT_EQ(made.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << folder.toStdString();
        }
    }
}

// A folder the program cannot have is said once for the two folders it stands for, with
// what is in the way; two folders in the way are two lines, and folders made are none.
TEST(AppFolders, AFolderThatCannotBeUsedIsSaidOnceWithWhatIsInTheWay)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Opening for writing creates the file. A file in the path stops a folder being made even for
    // root, whom permissions would not stop.
    QFile plain(root.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const QString inTheWay = root.filePath("plain") + QStringLiteral(" is not a folder");

    struct Case {
        const char* name;
        QByteArray pemmoHome;
        QByteArray dataHome;
        QByteArray configHome;
        std::vector<std::string> problems;
    };
    const auto line = [&](const QString& folder) {
        return "The program's folder " + folder.toStdString() + " cannot be used (" + inTheWay.toStdString()
            + "); nothing will be kept";
    };
    // The reason in brackets names the blocking file, not the folder wanted. The lists are
    // compared in order, so data comes before config.
    const Case cases[] = {
        { "a home that can be made", root.filePath("home").toUtf8(), {}, {}, {} },
        { "a home below a file", root.filePath("plain/home").toUtf8(), {}, {}, { line(root.filePath("plain/home")) } },
        { "a home that is a file", root.filePath("plain").toUtf8(), {}, {}, { line(root.filePath("plain")) } },
        { "both places below a file", {}, root.filePath("plain/data").toUtf8(), root.filePath("plain/config").toUtf8(),
            { line(root.filePath("plain/data/pemmo")), line(root.filePath("plain/config/pemmo")) } },
        { "the places of the desktop", {}, root.filePath("data").toUtf8(), root.filePath("config").toUtf8(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv pemmoHome("PEMMO_HOME", c.pemmoHome);
        const test::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const test::ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(appFolderProblems(), c.problems);
    }
}

}
}
