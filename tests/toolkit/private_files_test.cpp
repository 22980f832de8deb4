/*
 * Checks on real files that what is made for one user carries owner-only modes, and that what is
 * already there is treated by its kind: a found folder keeps its mode, a found file is narrowed.
 * Each test builds its own OpenFolder, acts on paths inside it, then reads modes or contents back
 * from disk instead of relying on the returned bool alone. Cases within a test share that folder,
 * so what earlier ones leave behind counts in later checks.
 */
#include "toolkit/private_files.h"

#include "tests/support/open_folder.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::modeOf;
using test::OpenFolder;
using test::openFolderMode;
using test::ownerFileMode;
using test::ownerFolderMode;

TEST(PrivateFiles, FoldersMadeAreTheUsersAloneAndFoldersFoundKeepTheirMode)
{
    const OpenFolder open;
    // Both levels are missing here, so a is checked as well as a/b: a parent made on the way must
    // be no wider than the folder asked for.
    ASSERT_TRUE(makePrivateFolder(open.file(QStringLiteral("a/b"))));
    EXPECT_EQ(modeOf(open.file(QStringLiteral("a"))), ownerFolderMode);
    EXPECT_EQ(modeOf(open.file(QStringLiteral("a/b"))), ownerFolderMode);
    EXPECT_TRUE(makePrivateFolder(open.path));
    EXPECT_EQ(modeOf(open.path), openFolderMode);
    ASSERT_TRUE(writePrivately(open.file(QStringLiteral("plain")), "x"));
    // What is in the way is named, however far down the folder was asked for.
    for (const QString& asked : { QStringLiteral("plain"), QStringLiteral("plain/below/further") }) {
        QString why;
        EXPECT_FALSE(makePrivateFolder(open.file(asked), &why));
        EXPECT_EQ(why, open.file(QStringLiteral("plain")) + QStringLiteral(" is not a folder"));
    }
}

TEST(PrivateFiles, AFileWrittenIsTheUsersAloneWholeAndOnlyItsOwn)
{
    const OpenFolder open;
    const QString path = open.file(QStringLiteral("settings.conf"));
    {
        SCOPED_TRACE("a new file, in folders made on the way");
        const QString deep = open.file(QStringLiteral("new/settings.conf"));
        ASSERT_TRUE(writePrivately(deep, "first"));
        EXPECT_EQ(modeOf(deep), ownerFileMode);
        EXPECT_EQ(modeOf(open.file(QStringLiteral("new"))), ownerFolderMode);
    }
    {
        SCOPED_TRACE("a file that others could read before");
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Set outright, since the mode of a newly made file depends on the umask and might already
        // shut others out.
        ASSERT_TRUE(QFile::setPermissions(path, ownerFileMode | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(writePrivately(path, "new"));
        EXPECT_EQ(modeOf(path), ownerFileMode);
        QFile now(path);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.readAll(), "new");
    }
    {
        SCOPED_TRACE("a link to a file kept elsewhere");
        const QString kept = open.root.filePath(QStringLiteral("kept.conf"));
        ASSERT_TRUE(writePrivately(kept, "kept"));
        const QString link = open.file(QStringLiteral("linked.conf"));
        ASSERT_TRUE(QFile::link(kept, link));
        ASSERT_TRUE(writePrivately(link, "through the link"));
        // Putting a fresh file in place of the path would turn the link into a plain file and
        // leave kept.conf holding "kept".
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile target(kept);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "through the link");
    }
    // The two are settings.conf and linked.conf: a link to a file is listed as a file, new is a
    // folder, and kept.conf lies outside open.path.
    EXPECT_EQ(QDir(open.path).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left behind";
}

// What another library opens: made 0600 when new, closed to others when found open,
// and never opened wider than the user had it.
TEST(PrivateFiles, AFileForAnotherLibraryIsMadeOrNarrowedNeverWidened)
{
    const OpenFolder open;
    const struct {
        const char* name;
        std::optional<QFile::Permissions> before;
        QFile::Permissions after;
    } cases[] = {
        { "missing", std::nullopt, ownerFileMode },
        { "open to all", ownerFileMode | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther, ownerFileMode },
        { "read-only", QFile::ReadOwner | QFile::ReadGroup, QFile::ReadOwner },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = open.file(QString::fromLatin1(c.name));
        if (c.before) {
            QFile made(path);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.close();
            // Must follow the open above: a file without the owner's write bit could not be opened
            // for writing. The read-only case goes from 0440 to 0400, not up to 0600.
            ASSERT_TRUE(QFile::setPermissions(path, *c.before));
        }
        EXPECT_TRUE(makePrivateFile(path));
        EXPECT_EQ(modeOf(path), c.after);
    }
    EXPECT_FALSE(makePrivateFile(open.root.path())) << "a folder is no file";
}

}
}
